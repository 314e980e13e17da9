#pragma once
// Keys and gamepads work the driving panel's own controls, the ones a finger uses. A held key,
// trigger or stick holds a pedal or steering control through its button's press and release, so
// what a finger's press runs runs for them too (cruise control's cancel, pinch zoom's guards) and
// what reads the pedal (the fuel gauge, cruise control, the retarder sound) sees every device. A
// pressed key or gamepad button clicks a button, which does nothing while the button is hidden or
// the UI takes no input, as for a finger. A trigger pushes its pedal as far as it is pulled.
//
// control_bindings() is the one table of which key and which gamepad input works which control; the
// README's controls table lists the same rows.

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/kits/vehicle/mobile_controls.h"
#include "platform/ui/ui.h"

namespace citybus {

struct ControlBinding {
    const char* control;  // the control it works, as DeviceControls names it ("gas", "pause", ...)
    const char* what;     // what that does, as the README lists it
    std::vector<Key> keys;
    std::vector<PadButton> pad;
    const char* axis = "";  // a gamepad axis that holds it too: "Throttle", "Brake" or "Steer"
    float axis_sign = 1;    // the stick's left is -1
    bool held = false;      // a pedal or steering control, down while held; else clicked per press
    // Where its button shows: "driving" (the driving panel), "board", "result" or "garage". Rows of
    // different places may share a key, since their buttons never show together.
    const char* place = "driving";
};

const std::vector<ControlBinding>& control_bindings();
// The keys and the gamepad inputs of a row as the README writes them: "W, Up"; "RightTrigger",
// "LeftStick left, DpadLeft".
std::string key_text(const ControlBinding& b);
std::string pad_text(const ControlBinding& b);

class DeviceControls : public Behaviour<DeviceControls> {
public:
    // The steering mode's pedals: a held control's amount follows its trigger or stick.
    Ref<MobileControls> mobil;
    // The buttons, one per control of the table. Pause and the map have a second button that stands
    // in the same place while the first is hidden (resume on the pause panel, close on the big map);
    // a press works whichever of them takes input.
    Ref<Button> gasbutton, brakebutton, leftbutton, rightbutton, handbrakebutton;
    Ref<Button> enginebutton, cruisebutton, hornbutton, lightsbutton, camerabutton, radiobutton;
    Ref<Button> mapbutton, mapclosebutton, pausebutton, resumebutton;
    // The job board's five "Take job" buttons and its close button, the result panel's next job.
    std::vector<Ref<Button>> jobbuttons;
    Ref<Button> boardclosebutton, nextbutton;
    // The garage's level cards and the scroll bar of their swipe list: the card in view plays.
    std::vector<Ref<Button>> levelbuttons;
    Ref<Scrollbar> levelscroll;

    // A trigger or stick pulled further than this holds its control.
    static constexpr float kPressed = 0.05f;

    static void describe(Describe<DeviceControls>& d);
    void Update() override;
    void OnDisable() override;

    // The buttons that work `control`, first choice first.
    std::vector<Button*> buttons(std::string_view control) const;

private:
    struct Held {
        bool down = false;
        bool was_on = false;     // held by a device in the previous frame (clicks act on the edge)
        Ref<Button> button;      // pressed through this button
        Ref<PedalInput> direct;  // or, for steering whose buttons the mode hides, on the control
    };
    void press(const ControlBinding& b, Held& h);
    void click(const ControlBinding& b);
    int level_in_view() const;
    void release(Held& h);
    PedalInput* pedal(std::string_view control) const;
    std::vector<Held> m_held;
};

}  // namespace citybus
