/*
 * Ties a group of rim meshes to its own object's enable and disable.
 */
#include "garage/wheels_on_enable.h"

namespace citybus {

CITYBUS_COMPONENT(WheelsOnEnable);

void WheelsOnEnable::describe(Describe<WheelsOnEnable>& d) {
    d.field("wheels", &WheelsOnEnable::wheels).field("otherwheelsall", &WheelsOnEnable::otherwheelsall);
}

void WheelsOnEnable::OnEnable() {
    // This must come first: the list includes this set's own meshes, which the second loop
    // switches back on.
    for (const Ref<SceneObject>& w : otherwheelsall)
        if (w) w->set_active(false);
    for (const Ref<SceneObject>& w : wheels)
        if (w) w->set_active(true);
}

void WheelsOnEnable::OnDisable() {
    for (const Ref<SceneObject>& w : wheels)
        if (w) w->set_active(false);
}

}  // namespace citybus
