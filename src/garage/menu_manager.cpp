#include "garage/menu_manager.h"

#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(MenuManager);

void MenuManager::describe(Describe<MenuManager>& d) {
    d.field("levels", &MenuManager::levels)
        .field("levelcompleted", &MenuManager::levelcompleted)
        .field("levelcode", &MenuManager::levelcode)
        .op("levelkontrol", &MenuManager::levelkontrol)
        .op("levelac", &MenuManager::levelac)
        .op("level1ac", &MenuManager::level1ac)
        .op("level2ac", &MenuManager::level2ac)
        .op("level3ac", &MenuManager::level3ac)
        .op("level4ac", &MenuManager::level4ac)
        .op("level5ac", &MenuManager::level5ac)
        .op("level6ac", &MenuManager::level6ac)
        .op("level7ac", &MenuManager::level7ac)
        .op("level8ac", &MenuManager::level8ac)
        .op("level9ac", &MenuManager::level9ac)
        .op("level10ac", &MenuManager::level10ac)
        .op("level11ac", &MenuManager::level11ac)
        .op("level12ac", &MenuManager::level12ac)
        .op("level13ac", &MenuManager::level13ac)
        .op("level14ac", &MenuManager::level14ac)
        .op("level15ac", &MenuManager::level15ac)
        .op("level16ac", &MenuManager::level16ac)
        .op("level17ac", &MenuManager::level17ac)
        .op("level18ac", &MenuManager::level18ac)
        .op("level19ac", &MenuManager::level19ac)
        .op("level20ac", &MenuManager::level20ac);
}

void MenuManager::Start() {
    levelkontrol();
    levelcode = engine().find<SceneLoadManagers>();
}

void MenuManager::levelkontrol() {
    SaveStore& save = engine().save();
    auto button = [&](size_t i) { return i < levels.size() ? levels[i].get() : nullptr; };
    auto mark = [&](size_t i) { return i < levelcompleted.size() ? levelcompleted[i].get() : nullptr; };
    if (Button* b = button(0)) b->interactable = true;
    for (int n = 2; n <= 20; ++n) {
        bool ok = save.get_int(keys::levelok(n)) == 1;
        if (Button* b = button(n - 1)) b->interactable = ok;
        if (SceneObject* m = mark(n - 2)) m->set_active(ok);
    }
    if (SceneObject* m = mark(19)) m->set_active(save.get_int(keys::levelok(21)) == 1);
}

void MenuManager::levelac() { start_level(0); }

void MenuManager::start_level(int openlevels) {
    SaveStore& save = engine().save();
    save.set_string(keys::clicklevel, "GamePlay");
    save.set_int(keys::openlevels, openlevels);
    if (levelcode) levelcode->Levelsec();
}

}  // namespace citybus
