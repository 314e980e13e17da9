/*
 * Runs the end of a job. OnTriggerStay waits until both sensor flags are set and hands over to
 * park, which freezes the bus's position, opens the door and schedules the rest by name.
 * yolcuindir then repeats once a second, one passenger per call, and schedules cagir when the list
 * is used up; cagir lifts the hold, opens the result panel and clears the flags that MissionSystem
 * reads. The index inenyolcu carries the state between the timed calls.
 */
#include "missions/finish.h"

#include "hud/menu_canvas.h"
#include "missions/bus_parts.h"
#include "missions/col1trigger.h"
#include "missions/col2trigger.h"
#include "missions/door_open.h"
#include "missions/mission_system.h"
#include "platform/kits/vehicle/pedal_input.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/physics/rigidbody.h"
#include "state/game_manager.h"

namespace citybus {

CITYBUS_COMPONENT(Finish);

// The op names are the strings that ScheduleCall and CancelCalls use below, so a renamed op needs
// the same change there.
void Finish::describe(Describe<Finish>& d) {
    d.field("canvascode", &Finish::canvascode)
        .field("JobTriggers", &Finish::JobTriggers)
        .field("DriveCam", &Finish::DriveCam)
        .field("missioncode", &Finish::missioncode)
        .field("gamemanager", &Finish::gamemanager)
        .field("yolcucam", &Finish::yolcucam)
        .field("yolcucam2", &Finish::yolcucam2)
        .field("parkico", &Finish::parkico)
        .field("peoples", &Finish::peoples)
        .field("reardoor", &Finish::reardoor)
        .field("inenyolcu", &Finish::inenyolcu)
        .field("col1code", &Finish::col1code)
        .field("col2code", &Finish::col2code)
        .op("yolcuindir", &Finish::yolcuindir)
        .op("cagir", &Finish::cagir)
        .op("cam1ac", &Finish::cam1ac)
        .op("cam2ac", &Finish::cam2ac)
        .op("canvaskapa", &Finish::canvaskapa)
        .op("bildirimses", &Finish::bildirimses);
}

SceneObject* Finish::bus() const { return canvascode ? canvascode->Player.get() : nullptr; }

DoorOpen* Finish::door() const { return bus_door(bus()); }

void Finish::find_by_tags() {
    yolcucam = engine().find_with_tag("yolcucam");
    yolcucam2 = engine().find_with_tag("yolcucam2");
    reardoor = engine().find_with_tag("reardoor");
}

void Finish::Start() {
    gamemanager = engine().find<GameManager>();
    canvascode = engine().find<MenuCanvas>();
    find_by_tags();
}

// park hides the icon, so each enable has to show it again.
void Finish::OnEnable() {
    find_by_tags();
    show(parkico, true);
    inenyolcu = 0;
}

void Finish::OnDisable() { inenyolcu = 0; }

void Finish::OnTriggerEnter(Collider& other) {
    if (is_bus_body(other) && missioncode) show(missioncode->busortala, true);
}

void Finish::OnTriggerExit(Collider& other) {
    if (is_bus_body(other) && missioncode) show(missioncode->busortala, false);
}

void Finish::OnTriggerStay(Collider& other) {
    if (!is_bus_body(other) || !col1code || !col2code) return;
    if (col1code->col1 && col2code->col2) park();
}

void Finish::park() {
    // The stay event repeats while the bus stands here; with both flags down the next one fails
    // the test instead of parking twice.
    col1code->col1 = false;
    col2code->col2 = false;
    if (missioncode) show(missioncode->busortala, false);
    show(parkico, false);
    if (gamemanager && gamemanager->molases) gamemanager->molases->play();
    if (auto* c = bus_controller(bus())) c->stopEngine();
    if (canvascode) show(canvascode->pausecanvas, false);
    if (gamemanager && gamemanager->cruisecode && gamemanager->cruisecode->gascode)
        gamemanager->cruisecode->gascode->pressed = false;
    hold_body(bus(), RigidbodyConstraints::FreezePosition);
    show(DriveCam, false);
    cam1ac();
    if (DoorOpen* d = door()) d->open = true;
    // By time the order is canvaskapa at 0.5 s, yolcuindir at 1 s, cam2ac at 1.5 s and bildirimses
    // at 2 s.
    ScheduleCall("yolcuindir", 1);
    ScheduleCall("cam2ac", 1.5f);
    ScheduleCall("bildirimses", 2);
    ScheduleCall("canvaskapa", 0.5f);
}

void Finish::yolcuindir() {
    DoorOpen* d = door();
    // With 2 passengers the calls at 1 s and 2 s let one out each, the call at 3 s closes the
    // door, and cagir follows at 4 s. An empty list closes the door on the first call.
    if (static_cast<size_t>(inenyolcu) < peoples.size()) {
        // A missing figure is logged but still counted below, so the sequence cannot stall on it.
        if (peoples[inenyolcu] && reardoor)
            engine().instantiate(*peoples[inenyolcu], reardoor->position(), Quat(1, 0, 0, 0));
        else
            log_line("Finish: no leaving passenger " + std::to_string(inenyolcu) + " or no rear door");
        if (d) d->show_passenger(inenyolcu, false);
        ++inenyolcu;
        if (d) d->binmeanimac();
        ScheduleCall("yolcuindir", 1);
        return;
    }
    if (d) d->close = true;
    cam1ac();
    inenyolcu = 0;
    ScheduleCall("cagir", 1);
}

void Finish::cagir() {
    // With three or fewer passengers the cam1ac that cam2ac scheduled would still be pending: no
    // passenger camera comes on once the job has ended.
    CancelCalls("cam1ac");
    CancelCalls("cam2ac");
    SceneObject* b = bus();
    DoorOpen* d = door();
    if (d) {
        d->show_passengers(false);
        d->restore_suspension();
    }
    if (gamemanager && gamemanager->molases) gamemanager->molases->stop();
    restart_engine(b);
    if (canvascode) {
        show(canvascode->finishcanvas, true);
        if (canvascode->blurcode) canvascode->blurcode->set_enabled(true);
    }
    if (missioncode) show(missioncode->FinishObject, false);
    show(JobTriggers, true);
    hold_body(b, RigidbodyConstraints::None);
    show(DriveCam, true);
    if (b) b->set_pose(object().position(), object().rotation());
    camera_on(yolcucam, false);
    camera_on(yolcucam2, false);
    // missionactive must fall before MissionSystem accepts another job; missionstarted falling
    // makes its FixedUpdate leave the running branch.
    if (missioncode) {
        missioncode->missionactive = false;
        missioncode->missionstarted = false;
        show(missioncode->busortala, false);
    }
}

// The number in the name does not match the camera: this turns on yolcucam2, and cam2ac turns on
// yolcucam.
void Finish::cam1ac() {
    camera_on(yolcucam, false);
    camera_on(yolcucam2, true);
}

// The view goes back to yolcucam2 4 s later, 5.5 s after parking, unless cagir cancels that call
// first.
void Finish::cam2ac() {
    camera_on(yolcucam, true);
    camera_on(yolcucam2, false);
    ScheduleCall("cam1ac", 4);
}

void Finish::canvaskapa() {
    if (canvascode) show(canvascode->drivecanvas, false);
}

void Finish::bildirimses() {
    if (gamemanager && gamemanager->otobusbildirses) gamemanager->otobusbildirses->play();
}

}  // namespace citybus
