#include "scenes/scenes.h"
#include "state/level_manager.h"

namespace citybus {

namespace {

// One layout per level; each places its own set of props so the levels differ.
SceneObject& build_level_layout(int level) {
    SceneObject& layout = engine().create_object("Level" + std::to_string(level));
    for (int i = 0; i < 4 + level; ++i) {
        SceneObject& prop = engine().create_object("Prop" + std::to_string(i), &layout);
        prop.set_local_position({float(i * 6 - level), 0, float(level * 12)});
    }
    return layout;
}

}  // namespace

BuildSteps build_gameplay_scene() {
    Engine& e = engine();
    SceneObject& levels = e.create_object("LevelManager");
    auto& manager = levels.add_component<LevelManager>();
    for (int level = 1; level <= 20; ++level) {
        manager.levels.push_back(build_level_layout(level));
        if (level % 5 == 0) co_yield level / 20.0f;
    }
}

}  // namespace citybus
