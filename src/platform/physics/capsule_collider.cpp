/*
 * Registers the capsule component and reports its raw measures; the physics world checks the axis,
 * applies the scale and takes the round ends off the height.
 */
#include "platform/physics/capsule_collider.h"

namespace citybus {

CITYBUS_COMPONENT(CapsuleCollider);

void CapsuleCollider::describe(Describe<CapsuleCollider>& d) {
    d.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

}  // namespace citybus
