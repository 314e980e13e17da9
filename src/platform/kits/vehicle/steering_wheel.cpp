/*
 * Adds up the pointer's turning about the wheel's centre while pressed, and runs the angle back to
 * zero at `returnSpeed` degrees a second once released. pointerDown() clears m_tracking, so the
 * first Update() after it only records where the pointer is and the wheel does not jump.
 */
#include "platform/kits/vehicle/steering_wheel.h"

#include <cmath>

#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace citybus {

CITYBUS_COMPONENT(SteeringWheel);

void SteeringWheel::describe(Describe<SteeringWheel>& d) {
    d.field("pressed", &SteeringWheel::pressed)
        .field("maxAngle", &SteeringWheel::maxAngle)
        .field("returnSpeed", &SteeringWheel::returnSpeed)
        .field("angle", &SteeringWheel::angle)
        .op("pointerDown", &SteeringWheel::pointerDown)
        .op("pointerUp", &SteeringWheel::pointerUp);
}

void SteeringWheel::pointerDown() {
    pressed = true;
    m_tracking = false;
    m_touch = -1;
    // Follows the finger that landed this frame; with none, m_touch stays -1 and the mouse
    // position is used.
    for (const Touch& t : input().touches())
        if (t.phase == TouchPhase::Began) m_touch = t.id;
}

void SteeringWheel::pointerUp() {
    pressed = false;
    m_tracking = false;
    m_touch = -1;
}

float SteeringWheel::value() const {
    if (!(maxAngle > 0)) return 0;
    return std::clamp(angle / maxAngle, -1.0f, 1.0f);
}

void SteeringWheel::Update() {
    const Input& in = input();
    float dt = engine().time().unscaled_delta_time;
    if (!pressed) {
        m_tracking = false;
        float back = std::max(0.0f, returnSpeed) * dt;
        // Within one step of centre it snaps to 0, so it cannot swing past and jitter.
        angle = std::abs(angle) <= back ? 0 : angle - std::copysign(back, angle);
        return;
    }
    Vec2 pointer = in.mouse_position();
    if (m_touch >= 0) {
        const Touch* t = in.touch(m_touch);
        if (!t) return;
        pointer = t->position;
    }
    auto* rt = get_component<RectTransform>();
    if (!rt) return;
    Vec2 screen = in.screen_size();
    UiRect r = rt->screen_rect(screen.x, screen.y);
    Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    Vec2 d = pointer - centre;
    if (glm::length(d) < 2) return;  // too close to the hub to tell a turn
    // Screen y grows downwards, so this angle grows clockwise.
    float a = glm::degrees(std::atan2(d.y, d.x));
    if (m_tracking) {
        // Takes the short way round: from 179 to -179 degrees is +2, not -358.
        float delta = std::remainder(a - m_last, 360.0f);
        angle = std::clamp(angle + delta, -maxAngle, maxAngle);
    }
    m_tracking = true;
    m_last = a;
}

}  // namespace citybus
