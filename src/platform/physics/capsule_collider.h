#pragma once

#include "platform/physics/collider.h"

namespace citybus {

// A cylinder with round ends along one local axis; height runs from end to end.
class CapsuleCollider : public Behaviour<CapsuleCollider, Collider> {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;  // 0 x, 1 y, 2 z

    static void describe(Describe<CapsuleCollider>& d);
    ColliderShape shape() const override;
};

}  // namespace citybus
