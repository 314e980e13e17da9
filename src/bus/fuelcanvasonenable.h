#pragma once
#include "platform/engine.h"

namespace citybus {

// Hides another object for as long as its own object is shown.
class fuelcanvasonenable : public Behaviour<fuelcanvasonenable> {
public:
    Ref<SceneObject> kapat;

    static void describe(Describe<fuelcanvasonenable>& d) { d.field("kapat", &fuelcanvasonenable::kapat); }
    void OnEnable() override {
        if (kapat) kapat->set_active(false);
    }
    void OnDisable() override {
        if (kapat) kapat->set_active(true);
    }
};

}  // namespace citybus
