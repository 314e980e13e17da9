#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

class ReklamControl;

// The advert countdown: "3", "2", "1", "0" a second apart, then an interstitial, then it hides.
class adssay : public Behaviour<adssay> {
public:
    Ref<ReklamControl> reklamcode;
    Ref<Text> saytex;

    static void describe(Describe<adssay>& d);
    void OnEnable() override;
    void say2();
    void say1();
    void say0();

private:
    void say(const char* count);
};

}  // namespace citybus
