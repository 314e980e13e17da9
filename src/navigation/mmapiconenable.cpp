/*
 * Passes this component's own enabling and disabling on to the objects in mapdetay, skipping empty
 * entries.
 */
#include "navigation/mmapiconenable.h"

namespace citybus {

CITYBUS_COMPONENT(mmapiconenable);

void mmapiconenable::describe(Describe<mmapiconenable>& d) { d.field("mapdetay", &mmapiconenable::mapdetay); }

void mmapiconenable::show(bool on) {
    for (const Ref<SceneObject>& o : mapdetay)
        if (o) o->set_active(on);
}

void mmapiconenable::OnEnable() { show(true); }
void mmapiconenable::OnDisable() { show(false); }

}  // namespace citybus
