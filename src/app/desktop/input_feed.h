#pragma once
// Feeds the platform's input model (platform/input/input.h) from SDL's events.
//
// Keys, the mouse, fingers and a game controller go into the model as they are: keys held and pressed
// this frame, the mouse's position and buttons, touches with positions and phases (so pinch zoom and
// the on-screen controls work on a touch screen), and a controller's buttons (PadButton), its left
// stick as "Steer" and its right and left triggers as "Throttle" and "Brake". What they work in the
// game is the game's table (hud/device_controls.h); F1 (the inspector) and F11 (full screen) are the
// desktop's own.
// Positions are in the model's screen pixels (Screen's size), from the top-left.
//
// With a UI painter attached, handle_event() hands each event to it as well, in the order the two
// need: fingers and the mouse reach the model first (the camera drag area and the steering wheel look
// up the finger that pressed them while their press runs), then the UI, then keys and text, which
// the game does not get while the UI takes them (a plate being typed). Pointers stay raw, as on the
// phone: the model sees every finger and the mouse buttons even over the UI, and the return value
// says whether the UI took the event.
//
// Call order each frame (before engine.frame(), which forgets the frame's presses at its end):
//   input.set_window(window); input.set_ui(&painter);   // once
//   input.begin_frame();
//   while (SDL_PollEvent(&e)) input.handle_event(e);     // instead of painter.handle_event(e)
//   input.end_frame();
//   engine.frame(dt);

#include <cstdint>
#include <map>

#include "platform/input/input.h"

struct SDL_Window;
union SDL_Event;
struct _SDL_GameController;

namespace citybus {

class UiPainter;

class InputFeed {
public:
    InputFeed() = default;
    InputFeed(const InputFeed&) = delete;
    InputFeed& operator=(const InputFeed&) = delete;
    ~InputFeed();

    void set_window(SDL_Window* window) { m_window = window; }
    void set_ui(UiPainter* ui) { m_ui = ui; }

    // Takes the screen size; opens the game-controller subsystem the first time.
    void begin_frame();
    // Returns whether the UI took the event.
    bool handle_event(const SDL_Event& event);
    // Reads the sticks and triggers of the open controller.
    void end_frame();

    // The model's key for an SDL key code; Key::Unknown for keys the game does not use.
    static Key key_for(int32_t sdl_keycode);
    // A controller axis (-32768..32767) as the model's value, with a small dead zone.
    static float axis_value(int16_t raw);
    // The model's button for an SDL controller button; PadButton::Count for one it does not know.
    static PadButton pad_for(uint8_t sdl_button);

private:
    Vec2 window_to_screen(Vec2 window) const;
    Vec2 window_size() const;
    int touch_id(int64_t finger, bool create);
    void controller_button(uint8_t button, bool down);
    void set_controller_axis(uint8_t axis, int16_t raw);

    SDL_Window* m_window = nullptr;
    UiPainter* m_ui = nullptr;
    bool m_controllers_open = false;
    std::map<int32_t, _SDL_GameController*> m_controllers;  // by joystick instance id
    std::map<int64_t, int> m_fingers;                       // SDL finger id to the model's touch id
};

}  // namespace citybus
