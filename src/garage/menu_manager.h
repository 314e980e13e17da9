#pragma once
#include <vector>

#include "platform/engine.h"
#include "platform/ui/ui.h"
#include "state/scene_load_managers.h"

namespace citybus {

// The garage's controller. This part holds the level list: the buttons unlocked by the level flags
// and the operations that start a level.
class MenuManager : public Behaviour<MenuManager> {
public:
    std::vector<Ref<Button>> levels;              // element k starts level k+1
    std::vector<Ref<SceneObject>> levelcompleted;  // element k marks level k+1 completed
    Ref<SceneLoadManagers> levelcode;

    static void describe(Describe<MenuManager>& d);
    void Start() override;

    void levelkontrol();
    void levelac();
    void level1ac() { start_level(1); }
    void level2ac() { start_level(2); }
    void level3ac() { start_level(3); }
    void level4ac() { start_level(4); }
    void level5ac() { start_level(5); }
    void level6ac() { start_level(6); }
    void level7ac() { start_level(7); }
    void level8ac() { start_level(8); }
    void level9ac() { start_level(9); }
    void level10ac() { start_level(10); }
    void level11ac() { start_level(11); }
    void level12ac() { start_level(12); }
    void level13ac() { start_level(13); }
    void level14ac() { start_level(14); }
    void level15ac() { start_level(15); }
    void level16ac() { start_level(16); }
    void level17ac() { start_level(17); }
    void level18ac() { start_level(18); }
    void level19ac() { start_level(19); }
    void level20ac() { start_level(20); }

private:
    void start_level(int openlevels);
};

}  // namespace citybus
