#pragma once
// The screen area that orbits the chase camera: pressed while a finger (or the mouse) holds it. The
// UI binds pointer-down and pointer-up to the operations; drag_delta() is how far the pointer moved
// this frame.

#include "platform/engine.h"
#include "platform/math.h"

namespace citybus {

class TouchDrag : public Behaviour<TouchDrag> {
public:
    bool pressed = false;

    static void describe(Describe<TouchDrag>& d);

    void pointerDown();
    void pointerUp();
    // Pixels the dragging pointer moved since the previous frame; zero while not pressed.
    Vec2 drag_delta() const;

private:
    int m_touch = -1;  // the finger that pressed, -1 for the mouse
};

}  // namespace citybus
