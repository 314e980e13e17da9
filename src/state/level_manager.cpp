#include "state/level_manager.h"

#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(LevelManager);

void LevelManager::describe(Describe<LevelManager>& d) {
    d.field("levels", &LevelManager::levels)
        .field("levelcode", &LevelManager::levelcode)
        .op("levelsecici", &LevelManager::levelsecici);
}

void LevelManager::Start() { levelcode = engine().find<SceneLoadManagers>(); }

void LevelManager::levelsecici() {
    // The selected layout is switched off and at once on again while the loop passes it.
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i]) levels[i]->set_active(false);
        int n = engine().save().get_int(keys::openlevels);
        int selected = (n == 0 || n == 1) ? 0 : (n >= 2 && n <= 20 ? n - 1 : -1);
        if (selected >= 0 && selected < static_cast<int>(levels.size()) && levels[selected])
            levels[selected]->set_active(true);
    }
}

}  // namespace citybus
