/*
 * Registers the sphere collider, lists its radius as a field and hands that radius on as a shape
 * description.
 */
#include "platform/physics/sphere_collider.h"

namespace citybus {

CITYBUS_COMPONENT(SphereCollider);

void SphereCollider::describe(Describe<SphereCollider>& d) { d.field("radius", &SphereCollider::radius); }

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius;
    return s;
}

}  // namespace citybus
