#include "platform/kits/vehicle/touch_drag.h"

#include "platform/input/input.h"

namespace citybus {

CITYBUS_COMPONENT(TouchDrag);

void TouchDrag::describe(Describe<TouchDrag>& d) {
    d.field("pressed", &TouchDrag::pressed)
        .op("pointerDown", &TouchDrag::pointerDown)
        .op("pointerUp", &TouchDrag::pointerUp);
}

void TouchDrag::pointerDown() {
    pressed = true;
    // The finger that just landed is the one dragging.
    m_touch = -1;
    for (const Touch& t : input().touches())
        if (t.phase == TouchPhase::Began) m_touch = t.id;
}

void TouchDrag::pointerUp() {
    pressed = false;
    m_touch = -1;
}

Vec2 TouchDrag::drag_delta() const {
    if (!pressed || !live()) return Vec2(0);
    const Input& in = input();
    if (m_touch >= 0) {
        const Touch* t = in.touch(m_touch);
        return t ? t->delta : Vec2(0);
    }
    // Pressed by the mouse, or by code with no finger known: the first moving touch, else the mouse.
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Moved) return t.delta;
    return in.mouse_button(MouseButton::Left) ? in.mouse_delta() : Vec2(0);
}

}  // namespace citybus
