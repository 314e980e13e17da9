/*
 * Sets the radio source's volume to 0 when enabled and to 1 when disabled, whatever it was before.
 */
#include "missions/finishses.h"

namespace citybus {

CITYBUS_COMPONENT(finishses);

void finishses::describe(Describe<finishses>& d) { d.field("RadioSes", &finishses::RadioSes); }

void finishses::OnEnable() {
    if (RadioSes) RadioSes->volume = 0;
}

void finishses::OnDisable() {
    if (RadioSes) RadioSes->volume = 1;
}

}  // namespace citybus
