/*
 * A collider whose shape is a sphere, sized by the one radius that shape() reports.
 */
#pragma once

#include "platform/physics/collider.h"

namespace citybus {

class SphereCollider : public Behaviour<SphereCollider, Collider> {
public:
    float radius = 0.5f;

    static void describe(Describe<SphereCollider>& d);
    ColliderShape shape() const override;
};

}  // namespace citybus
