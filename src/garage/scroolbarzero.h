#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

// Sets its scroll bar back to the start whenever its object is switched on or off.
class Scroolbarzero : public Behaviour<Scroolbarzero> {
public:
    Ref<Scrollbar> scrol;

    static void describe(Describe<Scroolbarzero>& d);
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace citybus
