#pragma once
// An on-screen pedal or button of the driving controls, held while a finger is on it. The UI binds
// its pointer-down and pointer-up events (Button.onDown / onUp) to the operations below; game code
// may also set `pressed` itself (cruise control holds the gas pedal down). `kind` says what it
// does: "gas", "brake", "handbrake", "left" or "right". `amount` is how far it is pushed while
// pressed: a finger pushes it all the way, a gamepad trigger or stick as far as it is pulled.

#include <string>

#include "platform/engine.h"

namespace citybus {

class PedalInput : public Behaviour<PedalInput> {
public:
    std::string kind = "gas";
    bool pressed = false;
    float amount = 1;

    static void describe(Describe<PedalInput>& d);

    void pointerDown() { pressed = true; }
    void pointerUp() { pressed = false; }
    // The pedal counts only while its component is live (the control set may hide it).
    bool held() const { return pressed && live(); }
    // The share of the control this step: `amount` (0 to 1) while held, else 0.
    float push() const;
};

}  // namespace citybus
