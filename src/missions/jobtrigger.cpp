/*
 * Boards the passengers of one stop. Start counts them and ties the guide line to the bus; both
 * sensor flags together lead to park, which holds the bus and begins yolcubasla, a call that
 * reschedules itself once a second and sends one passenger each time. binenyolcu is only read
 * here: the count comes from outside, and yolcuguncelle compares it with the total and ends the
 * boarding through kapat. Two seconds later sil frees the bus, sets missionstarted and destroys
 * this object.
 */
#include "missions/jobtrigger.h"

#include "missions/bus_parts.h"
#include "missions/car_manager.h"
#include "missions/col1trigger.h"
#include "missions/col2trigger.h"
#include "missions/door_open.h"
#include "missions/mission_system.h"
#include "missions/npc.h"
#include "navigation/line_way_point.h"
#include "platform/kits/vehicle/pedal_input.h"
#include "platform/kits/vehicle/vehicle_camera.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/physics/rigidbody.h"
#include "state/game_manager.h"

namespace citybus {

CITYBUS_COMPONENT(jobtrigger);

void jobtrigger::describe(Describe<jobtrigger>& d) {
    d.field("missioncode", &jobtrigger::missioncode)
        .field("peoples", &jobtrigger::peoples)
        .field("seciliyolcu", &jobtrigger::seciliyolcu)
        .field("toplamyolcu", &jobtrigger::toplamyolcu)
        .field("binenyolcu", &jobtrigger::binenyolcu)
        .hidden("binenyolcudegisken", &jobtrigger::binenyolcudegisken)
        .field("yolcucam", &jobtrigger::yolcucam)
        .field("yolcucam2", &jobtrigger::yolcucam2)
        .field("Player", &jobtrigger::Player)
        .field("gamemanager", &jobtrigger::gamemanager)
        .field("parkico", &jobtrigger::parkico)
        .field("yolcucam2bool", &jobtrigger::yolcucam2bool)
        .field("col1code", &jobtrigger::col1code)
        .field("col2code", &jobtrigger::col2code)
        .op("yolcuguncelle", &jobtrigger::yolcuguncelle)
        .op("yolcucam2ac", &jobtrigger::yolcucam2ac)
        .op("yolcubasla", &jobtrigger::yolcubasla)
        .op("canvaskapa", &jobtrigger::canvaskapa)
        .op("cam1ac", &jobtrigger::cam1ac)
        .op("bildirimses", &jobtrigger::bildirimses)
        .op("sil", &jobtrigger::sil)
        .op("kapat", &jobtrigger::kapat);
}

namespace {

Ref<SceneObject> selected_bus() {
    auto* cars = engine().find<CarManager>();
    return cars ? cars->Selectcar : Ref<SceneObject>();
}

// An empty slot gives null, which both callers test for.
npc* passenger(const Ref<SceneObject>& person) { return person ? person->get_component<npc>() : nullptr; }

}  // namespace

DoorOpen* jobtrigger::door() const { return bus_door(Player.get()); }

void jobtrigger::Start() {
    gamemanager = engine().find<GameManager>();
    // Must come before the door() call and the guide line below, which both read Player.
    Player = selected_bus();
    yolcucam = engine().find_with_tag("yolcucam");
    yolcucam2 = engine().find_with_tag("yolcucam2");
    missioncode = engine().find<MissionSystem>();
    toplamyolcu = static_cast<int>(peoples.size());
    if (toplamyolcu == 0) log_line("jobtrigger: a stop without passengers");
    if (DoorOpen* d = door()) d->show_passengers(false);
    for (auto& person : peoples)
        if (npc* p = passenger(person)) p->idle = true;
    // The straight guide line from the bus to this stop.
    if (missioncode && missioncode->startliner) {
        SceneObject& liner = *missioncode->startliner;
        liner.set_active(true);
        auto* line = liner.get_component<LineWayPoint>();
        if (line && line->CheckPoints.size() >= 2) {
            line->CheckPoints[0] = Player;
            line->CheckPoints[1] = Ref<SceneObject>(object());
        } else {
            log_line("jobtrigger: the start line needs a LineWayPoint with 2 check points");
        }
    }
}

void jobtrigger::OnTriggerEnter(Collider& other) {
    if (is_bus_body(other) && missioncode) show(missioncode->busortala, true);
}

void jobtrigger::OnTriggerExit(Collider& other) {
    if (is_bus_body(other) && missioncode) show(missioncode->busortala, false);
}

void jobtrigger::OnTriggerStay(Collider& other) {
    if (!is_bus_body(other) || !col1code || !col2code) return;
    // No speed test: both sensors holding the bus is parked.
    if (col1code->col1 && col2code->col2) park();
}

void jobtrigger::park() {
    // Only a fresh entry into both sensors can run this again.
    col1code->col1 = false;
    col2code->col2 = false;
    if (gamemanager && gamemanager->molases) gamemanager->molases->play();
    if (missioncode) show(missioncode->busortala, false);
    // Start may have run before a bus was chosen, so the lookup is tried once more.
    if (!Player) Player = selected_bus();
    if (gamemanager && gamemanager->cruisecode && gamemanager->cruisecode->gascode)
        gamemanager->cruisecode->gascode->pressed = false;
    if (auto* c = bus_controller(Player.get())) c->stopEngine();
    if (missioncode) show(missioncode->startliner, false);
    // Lasts until sil lifts it, so the bus is still held while the engine already runs again after
    // kapat.
    hold_body(Player.get(), RigidbodyConstraints::FreezePosition);
    if (missioncode && missioncode->camcode) missioncode->camcode->object().set_active(false);
    camera_on(yolcucam, false);
    camera_on(yolcucam2, true);
    // The first passenger is sent now and, since the index goes back to 0, once more a second later.
    yolcubasla();
    seciliyolcu = 0;
    if (DoorOpen* d = door()) d->open = true;
    show(parkico, false);
    ScheduleCall("canvaskapa", 0.5f);
    ScheduleCall("cam1ac", 1.5f);
    ScheduleCall("bildirimses", 2);
}

// With 3 passengers, park sends number 0 at once and resets the index; the repeats send 0 again at
// 1 s, 1 at 2 s and 2 at 3 s, and the call at 4 s finds the index at 3 and stops repeating, unless
// all were aboard sooner.
void jobtrigger::yolcubasla() {
    // Tested before the index, so a full count ends the stop even while turns are left.
    if (binenyolcu >= toplamyolcu) {
        kapat();
        return;
    }
    if (seciliyolcu >= toplamyolcu) return;  // all sent: yolcuguncelle ends the boarding
    // A slot that is out of range or empty still uses up its turn, so the index moves on.
    if (seciliyolcu >= 0 && static_cast<size_t>(seciliyolcu) < peoples.size()) {
        if (npc* p = passenger(peoples[seciliyolcu])) p->yuru = true;
        if (DoorOpen* d = door()) d->show_passenger(seciliyolcu, true);
    }
    ++seciliyolcu;
    ScheduleCall("yolcubasla", 1);
}

void jobtrigger::FixedUpdate() {
    // One dip per step that sees a changed count, however many boarded since the last.
    if (binenyolcu != binenyolcudegisken) {
        binenyolcudegisken = binenyolcu;
        if (DoorOpen* d = door()) d->binmeanimac();
    }
}

// Does nothing until the count matches exactly; 2 of 3 aboard leaves the calls running.
void jobtrigger::yolcuguncelle() {
    if (toplamyolcu != binenyolcu) return;
    // Has to come before kapat, which schedules sil: cancelled after it, the bus would stay held
    // and the job would not start. It also drops a pending canvaskapa, which would hide the drive
    // canvas that kapat shows.
    CancelAllCalls();
    kapat();
}

// Switches the view once, when at least three are aboard; the flag keeps later calls from
// switching again. With one or two passengers the view stays as cam1ac left it.
void jobtrigger::yolcucam2ac() {
    if (binenyolcu >= 3 && !yolcucam2bool) {
        camera_on(yolcucam, false);
        camera_on(yolcucam2, true);
        yolcucam2bool = true;
    }
}

void jobtrigger::kapat() {
    DoorOpen* d = door();
    if (d) {
        d->close = true;
        d->show_passengers(true);
    }
    restart_engine(Player.get());
    if (gamemanager) {
        if (gamemanager->molases) gamemanager->molases->stop();
        show(gamemanager->drivecanvas, true);
    }
    ScheduleCall("sil", 2);
}

void jobtrigger::sil() {
    if (DoorOpen* d = door()) d->restore_suspension();
    // MissionSystem's FixedUpdate waits for this flag to bring the destination up.
    if (missioncode) missioncode->missionstarted = true;
    camera_on(yolcucam, false);
    camera_on(yolcucam2, false);
    yolcucam2bool = false;
    hold_body(Player.get(), RigidbodyConstraints::None);
    if (missioncode) {
        if (missioncode->camcode) missioncode->camcode->object().set_active(true);
        show(missioncode->busortala, false);
    }
    // Last, because the lines above still use this object's members.
    engine().destroy(object());
}

void jobtrigger::canvaskapa() {
    if (gamemanager) show(gamemanager->drivecanvas, false);
}

// Here cam1ac turns on yolcucam, the reverse of the method of the same name in Finish.
void jobtrigger::cam1ac() {
    camera_on(yolcucam, true);
    camera_on(yolcucam2, false);
}

void jobtrigger::bildirimses() {
    if (gamemanager && gamemanager->otobusbildirses) gamemanager->otobusbildirses->play();
}

}  // namespace citybus
