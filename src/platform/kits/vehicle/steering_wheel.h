#pragma once
// The on-screen steering wheel of control mode 2. While pressed, the pointer's turn around the
// wheel's centre turns it (clockwise steers right); released, it springs back to the middle. Its
// object needs a RectTransform; the canvas is taken as stretched over the whole screen.

#include "platform/engine.h"

namespace citybus {

class SteeringWheel : public Behaviour<SteeringWheel> {
public:
    bool pressed = false;
    float maxAngle = 450;     // degrees either way for a full lock
    float returnSpeed = 540;  // degrees per second back to the middle once let go
    float angle = 0;          // degrees, + clockwise

    static void describe(Describe<SteeringWheel>& d);

    void pointerDown();
    void pointerUp();
    // -1..1.
    float value() const;

    void Update() override;

private:
    int m_touch = -1;
    bool m_tracking = false;
    float m_last = 0;
};

}  // namespace citybus
