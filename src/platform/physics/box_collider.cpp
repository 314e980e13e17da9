/*
 * Registers the box component and reports its edge lengths unscaled; the physics world applies the
 * object's scale.
 */
#include "platform/physics/box_collider.h"

namespace citybus {

CITYBUS_COMPONENT(BoxCollider);

void BoxCollider::describe(Describe<BoxCollider>& d) { d.field("size", &BoxCollider::size); }

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size;
    return s;
}

}  // namespace citybus
