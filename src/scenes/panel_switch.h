#pragma once
#include <vector>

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

// Shows `target` only while none of `covers` is on: the shop's "in use" badge in the place of the
// select button and the locked-item display. It sits on a parent that stays on, so it keeps watching
// while the badge is hidden.
class ShowWhenNone : public Behaviour<ShowWhenNone> {
public:
    Ref<SceneObject> target;
    std::vector<Ref<SceneObject>> covers;

    static void describe(Describe<ShowWhenNone>& d);
    void Update() override;
};

}  // namespace citybus
