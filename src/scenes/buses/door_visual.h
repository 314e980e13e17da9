#pragma once
// Opens a door leaf as the bus's animator plays "opendoor" and "closedoor": the leaf swings out a
// little and slides back along the body, following the animator's drawn value "door" (0 shut,
// 1 open). Moves its own object each frame.

#include "platform/animation/animator.h"
#include "platform/engine.h"

namespace citybus {

class DoorVisual : public Behaviour<DoorVisual> {
public:
    Ref<Animator> animator;
    float slide = 1.0f;  // metres the leaf moves back along the body when fully open
    float out = 0.12f;   // metres it stands out from the body when open

    static void describe(Describe<DoorVisual>& d);
    void Start() override;
    void Update() override;

private:
    Vec3 m_shut{0};
};

}  // namespace citybus
