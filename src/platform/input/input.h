#pragma once
// What the player's hands do, as plain data: keys, named axes, touches, tilt and the mouse. The
// desktop front end feeds it from its window events, the headless runner and tests feed it directly;
// game code and the kits only read it. "Pressed" and "released" mean: since the previous frame. The
// engine clears them after the frame's systems have run, so a press is seen by every fixed step and
// Update of the frame that follows it.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace citybus {

// clang-format off
enum class Key {
    Unknown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Up, Down, Left, Right,
    Space, Enter, Escape, Tab, Backspace, LeftShift, RightShift, LeftCtrl, RightCtrl,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
// clang-format on

// A gamepad's buttons by their place on the pad (the bottom face button is A, as on most pads).
// clang-format off
enum class PadButton {
    A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight,
    LeftStick, RightStick, Count
};
// clang-format on

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int id = 0;
    Vec2 position{0};  // pixels from the top-left of the screen
    Vec2 delta{0};     // movement since the previous frame, pixels
    TouchPhase phase = TouchPhase::Began;
};

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

class Input : public System {
public:
    // --- feeding ---
    void key_down(Key key);
    void key_up(Key key);
    void pad_down(PadButton button);
    void pad_up(PadButton button);
    // A named axis fed from outside (a gamepad's "Steer" stick, "Throttle" and "Brake" triggers), -1..1.
    void set_axis(const std::string& name, float value);
    void touch_down(int id, Vec2 position);
    void touch_move(int id, Vec2 position);
    void touch_up(int id, Vec2 position);
    // Gravity as the device feels it, in g; x leans right.
    void set_tilt(const Vec3& tilt) { m_tilt = tilt; }
    void set_mouse_position(Vec2 position);
    void mouse_down(MouseButton button);
    void mouse_up(MouseButton button);
    void set_screen_size(Vec2 pixels);
    // Lets go of everything (the window lost focus).
    void release_all();

    // --- reading ---
    bool key(Key key) const { return m_keys[index(key)].held; }
    bool key_pressed(Key key) const { return m_keys[index(key)].pressed; }
    bool key_released(Key key) const { return m_keys[index(key)].released; }
    bool pad(PadButton b) const { return m_pad[pad_index(b)].held; }
    bool pad_pressed(PadButton b) const { return m_pad[pad_index(b)].pressed; }
    // "Horizontal" (left/right arrows, A/D) and "Vertical" (up/down arrows, W/S) combine the keys with
    // any fed value; other names read the fed value alone. Clamped to -1..1; unknown names read 0.
    float axis(std::string_view name) const;
    const std::vector<Touch>& touches() const { return m_touches; }
    int touch_count() const { return static_cast<int>(m_touches.size()); }
    const Touch* touch(int id) const;
    Vec3 tilt() const { return m_tilt; }
    Vec2 mouse_position() const { return m_mouse; }
    Vec2 mouse_delta() const { return m_mouse_delta; }
    bool mouse_button(MouseButton b) const { return m_buttons[static_cast<int>(b)].held; }
    bool mouse_pressed(MouseButton b) const { return m_buttons[static_cast<int>(b)].pressed; }
    bool mouse_released(MouseButton b) const { return m_buttons[static_cast<int>(b)].released; }
    Vec2 screen_size() const { return m_screen; }

    // "W", "Up", "Space", "F1", "0" ...; Key::Unknown for a name it does not know.
    static Key key_from_name(std::string_view name);
    static const char* key_name(Key key);
    // "A", "Start", "LeftShoulder", "DpadUp" ...
    static const char* pad_name(PadButton button);

    // Ends the frame: forgets presses and releases, ended touches, deltas.
    void end_frame();
    void frame_update(float) override { end_frame(); }
    // After every other system has looked at this frame's input.
    int order() const override { return 1000; }

private:
    struct State {
        bool held = false, pressed = false, released = false;
    };
    static size_t index(Key key) {
        size_t i = static_cast<size_t>(key);
        return i < static_cast<size_t>(Key::Count) ? i : 0;
    }
    static size_t pad_index(PadButton b) {
        size_t i = static_cast<size_t>(b);
        return i < static_cast<size_t>(PadButton::Count) ? i : 0;
    }
    std::array<State, static_cast<size_t>(Key::Count)> m_keys{};
    std::array<State, static_cast<size_t>(PadButton::Count)> m_pad{};
    std::array<State, 3> m_buttons{};
    std::map<std::string, float, std::less<>> m_axes;
    std::vector<Touch> m_touches;
    Vec3 m_tilt{0};
    Vec2 m_mouse{0};
    Vec2 m_mouse_delta{0};
    Vec2 m_screen{1280, 720};
};

// The running engine's input.
inline Input& input() { return engine().system<Input>(); }

}  // namespace citybus
