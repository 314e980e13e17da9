/*
 * Translates SDL events into the engine's input state: keys, mouse, touches and game controllers.
 * handle_event() first moves the pointers, then offers the event to the UI, then passes on keys,
 * buttons and controller changes. Positions are converted from window units to Screen pixels on
 * the way. begin_frame() starts the controller subsystem once and keeps the screen size current,
 * while end_frame() reads the controller's axes again. The maps of fingers and open controllers
 * carry state from one event to the next.
 */
#include "app/desktop/input_feed.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "app/desktop/ui_painter.h"
#include "platform/render/screen.h"

namespace citybus {

namespace {

constexpr float kDeadZone = 0.12f;

}  // namespace

// handle_event() keeps one open handle per controller, so one close each is enough.
InputFeed::~InputFeed() {
    for (auto& [id, c] : m_controllers) SDL_GameControllerClose(c);
}

// The three ranges rely on SDL numbering letters, digits and F1 to F12 without gaps, and Key must
// list them in the same order. These are key codes, which follow the keyboard layout, not
// positions on the keyboard.
Key InputFeed::key_for(int32_t k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftCtrl;
        case SDLK_RCTRL:
            return Key::RightCtrl;
        default:
            return Key::Unknown;
    }
}

float InputFeed::axis_value(int16_t raw) {
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    float a = std::abs(v);
    if (a < kDeadZone) return 0;
    return std::copysign((a - kDeadZone) / (1 - kDeadZone), v);
}

// Without a window, or while it reports no size, the Screen size stands in, and window_to_screen()
// then leaves positions as they are.
Vec2 InputFeed::window_size() const {
    if (m_window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        if (w > 0 && h > 0) return {static_cast<float>(w), static_cast<float>(h)};
    }
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// The window's units and the Screen's pixels may differ, as on high-density displays: in a window
// 1280 wide on a Screen 2560 wide, x = 100 becomes 200.
Vec2 InputFeed::window_to_screen(Vec2 p) const {
    Vec2 window = window_size();
    return {p.x * static_cast<float>(Screen::width()) / window.x,
            p.y * static_cast<float>(Screen::height()) / window.y};
}

// Maps SDL's finger id to a small touch number. With 0 and 1 held, lifting 0 makes the next finger
// 0 again. A finger already known keeps its number; an unknown one gives -1 unless `create` is
// set.
int InputFeed::touch_id(int64_t finger, bool create) {
    if (auto it = m_fingers.find(finger); it != m_fingers.end()) return it->second;
    if (!create) return -1;
    // The lowest number no finger holds, as phones number their touches.
    auto held = [&](int id) {
        for (auto& [f, t] : m_fingers)
            if (t == id) return true;
        return false;
    };
    int id = 0;
    while (held(id)) ++id;
    m_fingers[finger] = id;
    return id;
}

void InputFeed::begin_frame() {
    if (!m_controllers_open) {
        // Set before the attempt, so a failure is logged once and not on every frame.
        m_controllers_open = true;
        // Controllers present at start come as "added" events once the subsystem is up.
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            log_line(std::string("Input: no game controllers (") + SDL_GetError() + ")");
    }
    // Repeated each frame, so a resized window is followed.
    input().set_screen_size({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

PadButton InputFeed::pad_for(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        default:
            return PadButton::Count;
    }
}

void InputFeed::controller_button(uint8_t button, bool down) {
    PadButton b = pad_for(button);
    if (down)
        input().pad_down(b);
    else
        input().pad_up(b);
}

// Used for axis events and for the reading in end_frame(), so both treat the raw values alike. SDL
// reports triggers from 0 upwards, so Throttle and Brake stay within 0..1, while Steer covers
// -1..1.
void InputFeed::set_controller_axis(uint8_t axis, int16_t raw) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            input().set_axis("Steer", axis_value(raw));
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            input().set_axis("Throttle", axis_value(raw));
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            input().set_axis("Brake", axis_value(raw));
            break;
        default:
            break;
    }
}

// Returns whether the UI took the event. Events that arrive before the engine exists are dropped.
bool InputFeed::handle_event(const SDL_Event& e) {
    if (!Engine::exists()) return false;
    Input& in = input();

    // Pointers first: what the UI runs on a press may look up the finger that pressed.
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                in.set_mouse_position(
                    window_to_screen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID)
                in.set_mouse_position(
                    window_to_screen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Vec2 size = window_size();
            // SDL gives finger positions as fractions of the window: 0.5, 0.5 in a 1280 x 720
            // window is 640, 360, which is then scaled to the Screen.
            Vec2 p = window_to_screen({e.tfinger.x * size.x, e.tfinger.y * size.y});
            int64_t finger = static_cast<int64_t>(e.tfinger.fingerId);
            // Only a press hands out a number. A move or lift of a finger without one, for example
            // after the focus loss below has cleared the map, is ignored.
            if (e.type == SDL_FINGERDOWN) {
                in.touch_down(touch_id(finger, true), p);
            } else if (int id = touch_id(finger, false); id >= 0) {
                if (e.type == SDL_FINGERMOTION) {
                    in.touch_move(id, p);
                } else {
                    // The number is freed only after the touch has been reported as ended, so that
                    // the next finger can take it.
                    in.touch_up(id, p);
                    m_fingers.erase(finger);
                }
            }
            break;
        }
        default:
            break;
    }

    const bool taken = m_ui && m_ui->handle_event(e);

    switch (e.type) {
        case SDL_KEYDOWN:
            // Key repeats are dropped, so a held key counts as one press. A key the UI took does
            // not reach the game.
            if (!taken && !e.key.repeat) in.key_down(key_for(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            in.key_up(key_for(e.key.keysym.sym));  // always, so no key stays held
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches come as finger events
            MouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                            : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                                   : MouseButton::Left;
            // The choice above falls back to Left, so side buttons have to be dropped here or they
            // would count as left clicks.
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
                e.button.button != SDL_BUTTON_MIDDLE)
                break;
            // Unlike key presses, clicks are passed on even when the UI took them; the caller
            // learns of that from the return value.
            if (e.type == SDL_MOUSEBUTTONDOWN)
                in.mouse_down(b);
            else
                in.mouse_up(b);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // In this event `which` is a device index, but in the removal event it is the instance
            // id. The map is therefore keyed by the instance id, asked for after opening.
            if (SDL_IsGameController(e.cdevice.which)) {
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                    if (m_controllers.count(id))
                        SDL_GameControllerClose(c);  // already open: SDL counts the opens
                    else
                        m_controllers[id] = c;
                    log_line(std::string("Input: game controller ") +
                             (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = m_controllers.find(e.cdevice.which); it != m_controllers.end()) {
                SDL_GameControllerClose(it->second);
                m_controllers.erase(it);
                // An unplugged controller sends no more axis values, so without this the last
                // throttle or steering would stay applied.
                for (const char* axis : {"Steer", "Throttle", "Brake"}) in.set_axis(axis, 0);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            set_controller_axis(e.caxis.axis, e.caxis.value);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            controller_button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_WINDOWEVENT:
            // Releases that happen while another window has the focus may not arrive here, so
            // everything held is let go now.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                in.release_all();
                m_fingers.clear();
            }
            break;
        default:
            break;
    }
    return taken;
}

// Has to run after the frame's events, so that the first controller's reading replaces what axis
// events from others have set. With no controller open it leaves the axes alone.
void InputFeed::end_frame() {
    if (m_controllers.empty() || !Engine::exists()) return;
    // The first controller steers; reading it each frame keeps the axes right if an event was missed.
    SDL_GameController* c = m_controllers.begin()->second;
    for (SDL_GameControllerAxis a :
         {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_CONTROLLER_AXIS_TRIGGERLEFT})
        set_controller_axis(static_cast<uint8_t>(a), SDL_GameControllerGetAxis(c, a));
}

}  // namespace citybus
