#pragma once
#include "platform/engine.h"

namespace citybus {

// Shows a companion object with its own and hides it, and one more object, when its own goes.
class oneable : public Behaviour<oneable> {
public:
    Ref<SceneObject> acilcak;
    Ref<SceneObject> kapat;

    static void describe(Describe<oneable>& d) { d.field("acilcak", &oneable::acilcak).field("kapat", &oneable::kapat); }
    void OnEnable() override {
        if (acilcak) acilcak->set_active(true);
    }
    void OnDisable() override {
        if (acilcak) acilcak->set_active(false);
        if (kapat) kapat->set_active(false);
    }
};

}  // namespace citybus
