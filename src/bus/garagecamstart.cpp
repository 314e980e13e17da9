/*
 * Writes one fixed start rotation into the showroom camera in Awake and on every fixed step, so a
 * value set elsewhere lasts no longer than the next step.
 */
#include "bus/garagecamstart.h"

#include "platform/kits/vehicle/vehicle_camera.h"

namespace citybus {

CITYBUS_COMPONENT(garagecamstart);

void garagecamstart::describe(Describe<garagecamstart>& d) {
    d.field("cameracode", &garagecamstart::cameracode).op("cek", &garagecamstart::cek);
}

void garagecamstart::hold() {
    if (VehicleCamera* c = cameracode.get()) c->tpsStartRotation = start_rotation();
}

void garagecamstart::Awake() { hold(); }

void garagecamstart::Start() {
    if (!cameracode) log_line("garagecamstart: no showroom camera wired");
    ScheduleCall("cek", 1);
}

void garagecamstart::FixedUpdate() { hold(); }

void garagecamstart::cek() {
    // Written first, so the angle is in place when reset runs.
    hold();
    if (VehicleCamera* c = cameracode.get()) c->reset();
}

}  // namespace citybus
