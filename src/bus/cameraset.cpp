/*
 * Hands the tuned chase-camera values to the scene's VehicleCamera and switches the cab's objects
 * when the view changes. Awake finds the camera and remembers its orbit limit, Start applies the
 * third-person values, and FixedUpdate then follows the camera's hoodView flag.
 */
#include "bus/cameraset.h"

#include "platform/kits/vehicle/vehicle_camera.h"

namespace citybus {

CITYBUS_COMPONENT(cameraset);

void cameraset::describe(Describe<cameraset>& d) {
    d.field("camcode", &cameraset::camcode)
        .field("tpsdist", &cameraset::tpsdist)
        .field("tpsheigh", &cameraset::tpsheigh)
        .field("tpspitch", &cameraset::tpspitch)
        .field("hoodx", &cameraset::hoodx)
        .field("hoody", &cameraset::hoody)
        .field("hoodmaxorbity", &cameraset::hoodmaxorbity)
        .hidden("orbitydefault", &cameraset::orbitydefault)
        .field("drivercharacter", &cameraset::drivercharacter)
        .field("hoodmirror", &cameraset::hoodmirror)
        .field("minimapincar", &cameraset::minimapincar)
        .field("cameraok", &cameraset::cameraok)
        .op("hoodkapa", &cameraset::hoodkapa);
}

void cameraset::show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get()) s->set_active(on);
}

void cameraset::Awake() {
    camcode = engine().find<VehicleCamera>();
    // Has to be read before the first switch to the hood view, which overwrites orbitMaxY; this
    // copy is what leaving that view restores.
    if (camcode)
        orbitydefault = camcode->orbitMaxY;
    else
        log_line("cameraset: no chase camera in the scene; the view keeps the kit's values");
    show(minimapincar, false);
}

void cameraset::Start() {
    // Hides the mirror through a delayed call, which FixedUpdate cancels if the hood view comes
    // first.
    ScheduleCall("hoodkapa", 1);
    apply_third_person();
    if (!drivercharacter)
        log_line("cameraset: no driver figure wired; the hood view leaves the cab as it is");
}

void cameraset::apply_third_person() {
    if (VehicleCamera* c = camcode.get()) {
        c->tpsDistance = tpsdist;
        c->tpsHeight = tpsheigh;
        c->tpsPitch = tpspitch;
    }
}

void cameraset::hoodkapa() { show(hoodmirror, false); }

void cameraset::FixedUpdate() {
    // Clearing cameraok makes the next step send the three third-person values again; the hood
    // offsets below are compared on every step instead.
    if (!cameraok) {
        apply_third_person();
        cameraok = true;
    }
    VehicleCamera* c = camcode.get();
    if (!c) return;
    if (c->hoodOffsetX != hoodx) c->hoodOffsetX = hoodx;
    if (c->hoodOffsetY != hoody) c->hoodOffsetY = hoody;

    // Only on a change of view, so the cab's objects are switched once per change.
    SceneObject* driver = drivercharacter.get();
    if (!driver) return;
    // The driver figure's active state doubles as the record of the view last applied, so no
    // separate flag is kept. Without a figure the method has already returned, and neither mirror,
    // minimap nor orbit limit changes.
    if (c->hoodView && driver->active_in_hierarchy()) {
        driver->set_active(false);
        c->orbitMaxY = hoodmaxorbity;
        show(hoodmirror, true);
        show(minimapincar, true);
        CancelCalls("hoodkapa");
    } else if (!c->hoodView && !driver->active_in_hierarchy()) {
        driver->set_active(true);
        c->orbitMaxY = orbitydefault;
        show(hoodmirror, false);
        show(minimapincar, false);
    }
}

}  // namespace citybus
