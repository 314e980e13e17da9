#pragma once
#include "platform/engine.h"
#include "state/scene_load_managers.h"

namespace citybus {

// The startup scene's only job: load the garage.
class LoadGarage : public Behaviour<LoadGarage> {
public:
    Ref<SceneLoadManagers> levelcode;
    static void describe(Describe<LoadGarage>& d) { d.field("levelcode", &LoadGarage::levelcode); }
    void Start() override;
};

}  // namespace citybus
