/*
 * Starts an asynchronous load of the scene named in the save store, then on each fixed step copies
 * its progress to the bar and matches the loading screen to its state. The load handle is kept
 * after the load is done, which lets a later step take the screen away.
 */
#include "state/scene_load_managers.h"

#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(SceneLoadManagers);

void SceneLoadManagers::describe(Describe<SceneLoadManagers>& d) {
    d.field("LoadScreen", &SceneLoadManagers::LoadScreen)
        .field("progress", &SceneLoadManagers::progress)
        .op("Levelsec", &SceneLoadManagers::Levelsec);
}

void SceneLoadManagers::Start() { engine().dont_destroy_on_load(object()); }

void SceneLoadManagers::Levelsec() {
    // A new call replaces the handle, so the bar and screen then follow the newer load.
    loadLevel = engine().scenes().load_async(engine().save().get_string(keys::clicklevel));
}

void SceneLoadManagers::FixedUpdate() {
    if (!loadLevel) return;
    // Progress of 0.9 already fills the bar: 0.45 gives half, and higher values are clamped to 1.
    if (progress) progress->fillAmount = clamp01(loadLevel->progress() / 0.9f);
    if (!LoadScreen) return;
    bool shown = LoadScreen->active_in_hierarchy();
    if (!loadLevel->done() && !shown)
        LoadScreen->set_active(true);
    else if (loadLevel->done() && shown)
        LoadScreen->set_active(false);
}

}  // namespace citybus
