/*
 * Holds the bus at a speed by lowering its maxspeed to the current speed and keeping the gas pedal
 * pressed. A delayed cek picks the bus and saves its normal limit, cruiseopen swaps in the lower
 * one, and cruiseclose puts the saved one back. FixedUpdate keeps the pedal down and ends cruise
 * when the bus gets too slow or its engine stops.
 */
#include "bus/cruisecontrol.h"

#include "platform/kits/vehicle/pedal_input.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"

namespace citybus {

CITYBUS_COMPONENT(cruisecontrol);

void cruisecontrol::describe(Describe<cruisecontrol>& d) {
    d.field("scenecode", &cruisecontrol::scenecode)
        .field("carcode", &cruisecontrol::carcode)
        .field("gascode", &cruisecontrol::gascode)
        .field("cruisimage", &cruisecontrol::cruisimage)
        .field("targetspeedtex", &cruisecontrol::targetspeedtex)
        .field("cruisecntrl", &cruisecontrol::cruisecntrl)
        .field("maxspeed", &cruisecontrol::maxspeed)
        .field("targetspeed", &cruisecontrol::targetspeed)
        .field("lowspeedtex", &cruisecontrol::lowspeedtex)
        .op("cruiseopen", &cruisecontrol::cruiseopen)
        .op("cruiseclose", &cruisecontrol::cruiseclose)
        .op("cruiseiptal", &cruisecontrol::cruiseiptal)
        .op("gasiptal", &cruisecontrol::gasiptal)
        .op("lowspeedkapa", &cruisecontrol::lowspeedkapa)
        .op("cek", &cruisecontrol::cek);
}

void cruisecontrol::show(const Ref<SceneObject>& o, bool on) {
    if (o) o->set_active(on);
}

void cruisecontrol::Start() {
    ScheduleCall("cek", 0.2f);
    show(lowspeedtex, false);
}

// Must run while cruise is off: during cruise the bus's maxspeed is the lowered value, and saving
// that would lose the normal limit.
void cruisecontrol::cek() {
    VehicleController* bus = scenecode ? scenecode->active_vehicle() : nullptr;
    if (!bus) {
        if (!scenecode)
            log_line("cruisecontrol: no vehicle scene manager wired; taking the player's vehicle");
        bus = VehicleSceneManager::player_vehicle();
    }
    carcode = bus;
    if (bus) maxspeed = bus->maxspeed;
    show(targetspeedtex, false);
}

// Works as a toggle: a call while cruise is on, or with the engine off, falls through to
// cruiseclose. The low-speed warning shows only when the engine runs and the bus is not above
// kMinSpeed.
void cruisecontrol::cruiseopen() {
    if (!carcode) {
        log_line("cruisecontrol: no bus yet; cruise stays off");
        return;
    }
    targetspeed = carcode->speed;
    if (carcode->engineRunning && !cruisecntrl) {
        if (carcode->speed > kMinSpeed) {
            carcode->maxspeed = carcode->speed;
            show(targetspeedtex, true);
            cruisecntrl = true;
            if (cruisimage) cruisimage->color = on_colour();
        } else {
            show(lowspeedtex, true);
        }
        return;
    }
    cruiseclose();
}

void cruisecontrol::cruiseclose() {
    show(targetspeedtex, false);
    if (carcode) carcode->maxspeed = maxspeed;
    cruisecntrl = false;
    // Releases the pedal that FixedUpdate was holding, which would otherwise stay pressed after
    // cruise ends.
    if (gascode) gascode->pressed = false;
    if (cruisimage) cruisimage->color = off_colour();
}

void cruisecontrol::cruiseiptal() {
    if (cruisecntrl && gascode && gascode->pressed) {
        if (carcode) carcode->maxspeed = maxspeed;
        cruiseclose();
    }
}

// Releases the pedal without ending cruise; while cruise is on, the next FixedUpdate presses it
// again.
void cruisecontrol::gasiptal() {
    if (gascode) gascode->pressed = false;
}

void cruisecontrol::lowspeedkapa() {
    CancelAllCalls();
    show(lowspeedtex, false);
}

void cruisecontrol::FixedUpdate() {
    // Every step while the warning is up schedules its hide; the first to run cancels the rest.
    if (lowspeedtex && lowspeedtex->active_self()) ScheduleCall("lowspeedkapa", 2);
    if (!carcode) return;
    if (cruisecntrl) {
        if (targetspeedtex)
            if (auto* t = targetspeedtex->get_component_in_children<Text>(true))
                t->text = std::to_string(static_cast<int>(targetspeed));
        if (gascode) gascode->pressed = true;
    }
    // A bus at exactly kMinSpeed keeps cruising, though cruiseopen would not start there. Closing
    // clears cruisecntrl, so the engine check below does not close a second time.
    if (cruisecntrl && carcode->speed < kMinSpeed) {
        cruiseclose();
        show(lowspeedtex, true);
    }
    if (cruisecntrl && !carcode->engineRunning) {
        cruiseclose();
        show(lowspeedtex, true);
    }
}

}  // namespace citybus
