/*
 * Start records the shut position and Update offsets from that, so movement does not accumulate.
 */
#include "scenes/buses/door_visual.h"

namespace citybus {

CITYBUS_COMPONENT(DoorVisual);

void DoorVisual::describe(Describe<DoorVisual>& d) {
    d.field("animator", &DoorVisual::animator).field("slide", &DoorVisual::slide).field("out", &DoorVisual::out);
}

void DoorVisual::Start() { m_shut = object().local_position(); }

void DoorVisual::Update() {
    Animator* a = animator.get();
    if (!a) return;
    float open = clamp01(a->value("door"));
    // Sideways travel finishes at a quarter open, when the leaf has slid back 0.25 of `slide`.
    Vec3 at = m_shut + Vec3(out * std::min(1.0f, open * 4), 0, -slide * open);
    if (at != object().local_position()) object().set_local_position(at);
}

}  // namespace citybus
