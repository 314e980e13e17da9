/*
 * Copies the wheel collider's world pose onto this object every frame; without a collider the
 * object stays put.
 */
#include "scenes/buses/wheel_visual.h"

namespace citybus {

CITYBUS_COMPONENT(WheelVisual);

void WheelVisual::describe(Describe<WheelVisual>& d) { d.field("wheel", &WheelVisual::wheel); }

void WheelVisual::Update() {
    WheelCollider* w = wheel.get();
    if (!w) return;
    Vec3 position;
    Quat rotation;
    w->get_world_pose(position, rotation);
    object().set_pose(position, rotation);
}

}  // namespace citybus
