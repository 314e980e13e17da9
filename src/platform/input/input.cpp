/*
 * Turns fed events into state that holds still for a frame. Keys, pad and mouse buttons all go
 * through press(), which sets held and marks the edges; touches, axes and the mouse keep their
 * latest value, and movement adds up. Readers see the edges, movement and ended touches until
 * end_frame() clears them, so it has to run after the frame's readers. What is held, the fed axes
 * and the positions carry over to the next frame.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

namespace citybus {

namespace {
// Indexed by the value of Key, so the order must match the enum; the assert below catches a
// missing name but not two swapped ones.
constexpr const char* kKeyNames[] = {
    "Unknown",   "A",         "B",          "C",        "D",         "E",     "F",     "G",      "H",
    "I",         "J",         "K",          "L",        "M",         "N",     "O",     "P",      "Q",
    "R",         "S",         "T",          "U",        "V",         "W",     "X",     "Y",      "Z",
    "0",         "1",         "2",          "3",        "4",         "5",     "6",     "7",      "8",
    "9",         "Up",        "Down",       "Left",     "Right",     "Space", "Enter", "Escape", "Tab",
    "Backspace", "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "F1",    "F2",    "F3",     "F4",
    "F5",        "F6",        "F7",         "F8",       "F9",        "F10",   "F11",   "F12"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count));

constexpr const char* kPadNames[] = {
    "A",      "B",        "X",        "Y",         "Back",      "Start",     "LeftShoulder", "RightShoulder",
    "DpadUp", "DpadDown", "DpadLeft", "DpadRight", "LeftStick", "RightStick"};
static_assert(std::size(kPadNames) == static_cast<size_t>(PadButton::Count));

// Marks an edge only when the state changes, so a repeated key-down gives no second press. A tap
// that goes down and up within one frame ends with held false but both pressed and released true,
// so it is not lost.
void press(bool down, bool& held, bool& pressed, bool& released) {
    if (down && !held) pressed = true;
    if (!down && held) released = true;
    held = down;
}
}  // namespace

void Input::key_down(Key key) {
    if (key == Key::Unknown) return;
    auto& s = m_keys[index(key)];
    press(true, s.held, s.pressed, s.released);
}

void Input::key_up(Key key) {
    if (key == Key::Unknown) return;
    auto& s = m_keys[index(key)];
    press(false, s.held, s.pressed, s.released);
}

void Input::pad_down(PadButton b) {
    // pad_index() sends Count to slot 0, which is A; without this test it would press A.
    if (b == PadButton::Count) return;
    auto& s = m_pad[pad_index(b)];
    press(true, s.held, s.pressed, s.released);
}

void Input::pad_up(PadButton b) {
    if (b == PadButton::Count) return;
    auto& s = m_pad[pad_index(b)];
    press(false, s.held, s.pressed, s.released);
}

void Input::set_axis(const std::string& name, float value) {
    // Clamping lets NaN through, so it is dropped here; an infinity also becomes 0, not 1.
    if (!std::isfinite(value)) value = 0;
    m_axes[name] = std::clamp(value, -1.0f, 1.0f);
}

float Input::axis(std::string_view name) const {
    float v = 0;
    if (auto it = m_axes.find(name); it != m_axes.end()) v = it->second;
    // Keys add to the fed value and the sum is clamped: 0.4 fed with Right held is 1.4, read as 1.
    // Left and Right together cancel out and leave 0.4. Right and D together count once.
    if (name == "Horizontal") {
        if (key(Key::Right) || key(Key::D)) v += 1;
        if (key(Key::Left) || key(Key::A)) v -= 1;
    } else if (name == "Vertical") {
        if (key(Key::Up) || key(Key::W)) v += 1;
        if (key(Key::Down) || key(Key::S)) v -= 1;
    }
    return std::clamp(v, -1.0f, 1.0f);
}

void Input::touch_down(int id, Vec2 position) {
    for (auto& t : m_touches) {
        if (t.id != id) continue;
        // A finger that lands again with the same id before its end was seen: a fresh touch.
        t.delta = Vec2(0);
        t.position = position;
        t.phase = TouchPhase::Began;
        return;
    }
    m_touches.push_back({id, position, Vec2(0), TouchPhase::Began});
}

void Input::touch_move(int id, Vec2 position) {
    for (auto& t : m_touches) {
        // An ended touch stays in the list until the frame ends, and a late move must not bring it
        // back to life.
        if (t.id != id || t.phase == TouchPhase::Ended) continue;
        t.delta += position - t.position;
        t.position = position;
        // A touch that lands and moves in one frame stays Began, so readers don't miss the
        // landing; the movement is still in delta.
        if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
        return;
    }
}

void Input::touch_up(int id, Vec2 position) {
    for (auto& t : m_touches) {
        if (t.id != id) continue;
        t.delta += position - t.position;
        t.position = position;
        // Only marked here, so readers get one look at the end and the final position; end_frame()
        // removes it.
        t.phase = TouchPhase::Ended;
        return;
    }
}

// The pointer leads into m_touches, so a new touch or the end of the frame may leave it dangling;
// look it up again each frame.
const Touch* Input::touch(int id) const {
    for (const auto& t : m_touches)
        if (t.id == id) return &t;
    return nullptr;
}

void Input::set_mouse_position(Vec2 position) {
    m_mouse_delta += position - m_mouse;
    m_mouse = position;
}

void Input::mouse_down(MouseButton b) {
    auto& s = m_buttons[static_cast<int>(b)];
    press(true, s.held, s.pressed, s.released);
}

void Input::mouse_up(MouseButton b) {
    auto& s = m_buttons[static_cast<int>(b)];
    press(false, s.held, s.pressed, s.released);
}

void Input::set_screen_size(Vec2 pixels) {
    // A size under one pixel either way is ignored and the last good one stays, so screen_size()
    // never gives zero to divide by.
    if (pixels.x >= 1 && pixels.y >= 1) m_screen = pixels;
}

void Input::release_all() {
    // Goes through key_up() so that what was held reports a release this frame, while idle keys
    // report nothing. Slot 0 is Unknown, which key_up() ignores anyway.
    for (size_t i = 1; i < m_keys.size(); ++i) key_up(static_cast<Key>(i));
    for (int b = 0; b < 3; ++b) mouse_up(static_cast<MouseButton>(b));
    for (size_t b = 0; b < m_pad.size(); ++b) pad_up(static_cast<PadButton>(b));
    for (auto& t : m_touches) t.phase = TouchPhase::Ended;
    m_axes.clear();
}

void Input::end_frame() {
    for (auto& s : m_keys) s.pressed = s.released = false;
    for (auto& s : m_buttons) s.pressed = s.released = false;
    for (auto& s : m_pad) s.pressed = s.released = false;
    // Ended touches must go before the loop below, which would turn them Stationary and leave them
    // in the list for good.
    m_touches.erase(std::remove_if(m_touches.begin(), m_touches.end(),
                                   [](const Touch& t) { return t.phase == TouchPhase::Ended; }),
                    m_touches.end());
    for (auto& t : m_touches) {
        t.phase = TouchPhase::Stationary;
        t.delta = Vec2(0);
    }
    m_mouse_delta = Vec2(0);
}

Key Input::key_from_name(std::string_view name) {
    for (size_t i = 1; i < std::size(kKeyNames); ++i) {
        std::string_view k = kKeyNames[i];
        // The sizes are compared first because std::equal reads as many characters from the name
        // as the table entry has.
        if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
                return std::tolower(a) == std::tolower(b);
            }))
            return static_cast<Key>(i);
    }
    return Key::Unknown;
}

const char* Input::key_name(Key key) { return kKeyNames[index(key)]; }

const char* Input::pad_name(PadButton b) { return kPadNames[pad_index(b)]; }

}  // namespace citybus
