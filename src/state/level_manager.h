#pragma once
#include <vector>

#include "platform/engine.h"
#include "state/scene_load_managers.h"

namespace citybus {

// Keeps the layout chosen by "openlevels" switched on in the driving scene, every frame.
class LevelManager : public Behaviour<LevelManager> {
public:
    std::vector<Ref<SceneObject>> levels;
    Ref<SceneLoadManagers> levelcode;

    static void describe(Describe<LevelManager>& d);
    void Start() override;
    void Update() override { levelsecici(); }
    void levelsecici();
};

}  // namespace citybus
