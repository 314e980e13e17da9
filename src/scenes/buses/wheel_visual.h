#pragma once
// Puts a wheel's drawn parts where its WheelCollider is: the collider's object stays at the top of
// the suspension, while the tyre goes up and down, steers and rolls. Moves its own object each frame.

#include "platform/engine.h"
#include "platform/physics/wheel_collider.h"

namespace citybus {

class WheelVisual : public Behaviour<WheelVisual> {
public:
    Ref<WheelCollider> wheel;

    static void describe(Describe<WheelVisual>& d);
    void Update() override;
};

}  // namespace citybus
