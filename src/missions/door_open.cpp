/*
 * Plays the door sounds and animations, lowers and restores the right side's suspension, and shows
 * or hides the seated figures. Other code either calls the methods directly or sets open or close,
 * which the next fixed step carries out and clears.
 */
#include "missions/door_open.h"

#include "platform/physics/wheel_collider.h"

namespace citybus {

CITYBUS_COMPONENT(DoorOpen);

void DoorOpen::describe(Describe<DoorOpen>& d) {
    d.field("busanimator", &DoorOpen::busanimator)
        .field("yolcular", &DoorOpen::yolcular)
        .field("open", &DoorOpen::open)
        .field("close", &DoorOpen::close)
        .field("opensound", &DoorOpen::opensound)
        .field("closesound", &DoorOpen::closesound)
        .field("whelcolfr", &DoorOpen::whelcolfr)
        .field("whelcolrr", &DoorOpen::whelcolrr)
        .field("susp1", &DoorOpen::susp1)
        .field("susp2", &DoorOpen::susp2)
        .op("opendoor", &DoorOpen::opendoor)
        .op("closedoor", &DoorOpen::closedoor)
        .op("binmeanimac", &DoorOpen::binmeanimac)
        .op("binmeanimac2", &DoorOpen::binmeanimac2);
}

void DoorOpen::Start() {
    // These are the heights every later restore returns to, so they must be read before the first
    // dip.
    if (whelcolfr) susp1 = whelcolfr->suspensionDistance;
    if (whelcolrr) susp2 = whelcolrr->suspensionDistance;
    if (!whelcolfr || !whelcolrr) log_line("DoorOpen: the bus has no front-right or rear-right wheel wired");
}

void DoorOpen::FixedUpdate() {
    // Each request is cleared once served, so it plays once. If both are set in one step, the door
    // is opened first and closed last.
    if (open) {
        opendoor();
        open = false;
    }
    if (close) {
        closedoor();
        close = false;
    }
}

void DoorOpen::opendoor() {
    if (opensound) opensound->play();
    if (busanimator) busanimator->play("opendoor");
}

void DoorOpen::closedoor() {
    if (closesound) closesound->play();
    if (busanimator) busanimator->play("closedoor");
}

void DoorOpen::binmeanimac() {
    // Relative to where the wheels stand now: two dips within half a second go twice as deep.
    if (whelcolfr) whelcolfr->suspensionDistance -= kDip;
    if (whelcolrr) whelcolrr->suspensionDistance -= kDip;
    ScheduleCall("binmeanimac2", 0.5f);
}

void DoorOpen::binmeanimac2() { restore_suspension(); }

// Writes the stored values instead of adding the dip back: from 0.3, two dips reach 0.1 and a
// single restore returns to 0.3.
void DoorOpen::restore_suspension() {
    if (whelcolfr) whelcolfr->suspensionDistance = susp1;
    if (whelcolrr) whelcolrr->suspensionDistance = susp2;
}

void DoorOpen::show_passengers(bool on) {
    for (size_t i = 0; i < yolcular.size(); ++i) show_passenger(i, on);
}

void DoorOpen::show_passenger(size_t index, bool on) {
    // Buses may seat different numbers of figures, so an index past the end is logged and skipped.
    if (index >= yolcular.size()) {
        log_line("DoorOpen: no seated figure " + std::to_string(index) + " in this bus");
        return;
    }
    if (yolcular[index]) yolcular[index]->set_active(on);
}

}  // namespace citybus
