#pragma once

#include "platform/physics/collider.h"

namespace citybus {

class BoxCollider : public Behaviour<BoxCollider, Collider> {
public:
    Vec3 size{1};  // full edge lengths, local units

    static void describe(Describe<BoxCollider>& d);
    ColliderShape shape() const override;
};

}  // namespace citybus
