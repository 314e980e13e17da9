/*
 * Turns a pedal's held state and amount into the share from 0 to 1 that the driving controls read.
 */
#include "platform/kits/vehicle/pedal_input.h"

#include <algorithm>
#include <cmath>

namespace citybus {

CITYBUS_COMPONENT(PedalInput);

void PedalInput::describe(Describe<PedalInput>& d) {
    d.field("kind", &PedalInput::kind)
        .field("pressed", &PedalInput::pressed)
        .field("amount", &PedalInput::amount)
        .op("pointerDown", &PedalInput::pointerDown)
        .op("pointerUp", &PedalInput::pointerUp);
}

float PedalInput::push() const {
    if (!held()) return 0;
    // std::clamp would let a NaN through, so an amount that is not finite counts as fully pushed.
    return std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 1.0f;
}

}  // namespace citybus
