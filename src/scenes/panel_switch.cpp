/*
 * Switches scene objects on and off, either when a button calls or by checking other objects each
 * frame.
 */
#include "scenes/panel_switch.h"

namespace citybus {

CITYBUS_COMPONENT(PanelSwitch);
CITYBUS_COMPONENT(ShowWhenNone);

void PanelSwitch::describe(Describe<PanelSwitch>& d) {
    d.field("target", &PanelSwitch::target)
        .op("show", &PanelSwitch::show)
        .op("hide", &PanelSwitch::hide)
        .op("toggle", &PanelSwitch::toggle);
}

void PanelSwitch::show() {
    if (SceneObject* o = target.get()) o->set_active(true);
}

void PanelSwitch::hide() {
    if (SceneObject* o = target.get()) o->set_active(false);
}

void PanelSwitch::toggle() {
    if (SceneObject* o = target.get()) o->set_active(!o->active_self());
}

void ShowWhenNone::describe(Describe<ShowWhenNone>& d) {
    d.field("target", &ShowWhenNone::target).field("covers", &ShowWhenNone::covers);
}

void ShowWhenNone::Update() {
    if (!target) return;
    bool covered = false;
    // One active cover is enough; empty references count as off.
    for (const Ref<SceneObject>& c : covers) covered |= c && c->active_self();
    // Acts only on a mismatch: target on and covered is true == true, so it goes off; on and
    // uncovered is left alone.
    if (target->active_self() == covered) target->set_active(!covered);
}

}  // namespace citybus
