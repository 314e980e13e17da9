/*
 * Finds the bus once, toggles its engine and then keeps the key's colour in step with it. Start
 * schedules cek, cek stores the bus in carcode and schedules cek2, and from there enginecontrol
 * reschedules itself. The stop sound stands outside that chain and reads the same carcode.
 */
#include "bus/engine_start.h"

#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"

namespace citybus {

CITYBUS_COMPONENT(EngineStart);

void EngineStart::describe(Describe<EngineStart>& d) {
    d.field("scenecode", &EngineStart::scenecode)
        .field("carcode", &EngineStart::carcode)
        .field("key", &EngineStart::key)
        .field("enginestopsound", &EngineStart::enginestopsound)
        .op("cek", &EngineStart::cek)
        .op("cek2", &EngineStart::cek2)
        .op("enginecontrol", &EngineStart::enginecontrol)
        .op("enginestopses", &EngineStart::enginestopses);
}

void EngineStart::Start() { ScheduleCall("cek", 0.2f); }

void EngineStart::cek() {
    VehicleController* bus = scenecode ? scenecode->active_vehicle() : nullptr;
    if (!bus) {
        if (!scenecode) log_line("EngineStart: no vehicle scene manager wired; taking the player's vehicle");
        bus = VehicleSceneManager::player_vehicle();
    }
    carcode = bus;
    if (bus) bus->startOrStopEngine();
    // Scheduled even when no bus was found; the key then shows the off colour.
    ScheduleCall("cek2", 2);
}

void EngineStart::cek2() { enginecontrol(); }

void EngineStart::enginecontrol() {
    if (key) key->color = carcode && carcode->engineRunning ? running_colour() : off_colour();
    ScheduleCall("enginecontrol", 2);
}

// Plays only while the engine still runs, so call it before the engine is switched off.
void EngineStart::enginestopses() {
    if (carcode && carcode->engineRunning && enginestopsound) enginestopsound->play();
}

}  // namespace citybus
