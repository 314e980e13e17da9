/*
 * Switches the radio object on and off from one button and makes the button's colour and the
 * next-station object follow.
 */
#include "bus/radiobt.h"

namespace citybus {

CITYBUS_COMPONENT(radiobt);

void radiobt::describe(Describe<radiobt>& d) {
    d.field("radiosystem", &radiobt::radiosystem)
        .field("radiobtimage", &radiobt::radiobtimage)
        .field("radionext", &radiobt::radionext)
        .op("ackapa", &radiobt::ackapa);
}

void radiobt::Start() {
    if (radiosystem)
        radiosystem->set_active(false);
    else
        log_line("radiobt: no radio wired");
}

void radiobt::ackapa() {
    SceneObject* radio = radiosystem.get();
    if (!radio) return;
    // Worked out from the radio object itself, so no separate flag can fall out of step.
    const bool on = !radio->active_self();
    if (radiobtimage) radiobtimage->color = on ? on_colour() : off_colour();
    radio->set_active(on);
    if (radionext) radionext->set_active(on);
}

}  // namespace citybus
