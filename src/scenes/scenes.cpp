/*
 * Pairs each scene name with its builder, handed over as a function and not called here.
 */
#include "scenes/scenes.h"

#include "scenes/scene_names.h"

namespace citybus {

void register_scenes(SceneManager& scenes) {
    scenes.register_scene(kStartupScene, build_startup_scene);
    scenes.register_scene(kGarageScene, build_garage_scene);
    scenes.register_scene(kGamePlayScene, build_gameplay_scene);
}

}  // namespace citybus
