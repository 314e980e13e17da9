#include "platform/kits/vehicle/pedal_input.h"

namespace citybus {

CITYBUS_COMPONENT(PedalInput);

void PedalInput::describe(Describe<PedalInput>& d) {
    d.field("kind", &PedalInput::kind)
        .field("pressed", &PedalInput::pressed)
        .op("pointerDown", &PedalInput::pointerDown)
        .op("pointerUp", &PedalInput::pointerUp);
}

}  // namespace citybus
