#pragma once
#include <memory>

#include "platform/engine.h"
#include "platform/scene_manager.h"
#include "platform/ui/ui.h"

namespace citybus {

// The one scene loader of the run: loads the scene named by "clicklevel" behind the loading screen
// and survives every load.
class SceneLoadManagers : public Behaviour<SceneLoadManagers> {
public:
    Ref<SceneObject> LoadScreen;
    Ref<Image> progress;
    std::shared_ptr<SceneLoad> loadLevel;

    static void describe(Describe<SceneLoadManagers>& d);
    void Start() override;
    void FixedUpdate() override;
    void Levelsec();
};

}  // namespace citybus
