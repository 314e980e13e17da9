#include "scenes/panel_switch.h"

namespace citybus {

CITYBUS_COMPONENT(PanelSwitch);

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

}  // namespace citybus
