#pragma once
#include "platform/engine.h"

namespace citybus {

// On an advert wait screen: hides it once no advert has been on screen for `sure` seconds of real
// time, for the cases the slots leave it on (no interstitial ready, a rewarded advert closed early).
class waitscreenkapat : public Behaviour<waitscreenkapat> {
public:
    float sure = 3;
    float bos = 0;  // seconds with no advert on screen

    static void describe(Describe<waitscreenkapat>& d);
    void OnEnable() override { bos = 0; }
    void Update() override;
};

}  // namespace citybus
