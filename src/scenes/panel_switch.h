#pragma once
#include "platform/engine.h"

namespace citybus {

// Lets a button show or hide a panel by name, as the scene wires it: the pause button shows the
// pause panel beside calling the menu's pause, the map button swaps itself for its close button.
class PanelSwitch : public Behaviour<PanelSwitch> {
public:
    Ref<SceneObject> target;

    static void describe(Describe<PanelSwitch>& d);
    void show();
    void hide();
    void toggle();
};

}  // namespace citybus
