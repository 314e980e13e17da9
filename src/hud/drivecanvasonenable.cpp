/*
 * Showing the panel switches the event object off at once, and the delayed eventac switches it on
 * again one second later.
 */
#include "hud/drivecanvasonenable.h"

namespace citybus {

CITYBUS_COMPONENT(DRIVECANVASONENABLE);

void DRIVECANVASONENABLE::OnEnable() {
    if (eventsystem) {
        eventsystem->set_active(false);
        eventsystem->set_active(true);
        eventsystem->set_active(false);
    }
    ScheduleCall("eventac", 1.0f);
}

void DRIVECANVASONENABLE::eventac() {
    if (!eventsystem) return;
    eventsystem->set_active(false);
    eventsystem->set_active(true);
}

}  // namespace citybus
