/*
 * Prices the five jobs and carries a chosen one through its stages. Start schedules cek, which
 * takes the bus from the CarManager and fills the board through trailerspawnselect. job places a
 * stop and the destination, fixes the pay and pins the bus for a second; jobtrigger later sets
 * missionstarted, on which FixedUpdate brings up the destination through noticeac. Finish clears
 * both flags, and noticekapa then resets the notice latch for the next job. Scheduled calls
 * overlap, so the latch decides whether a noticeac still has an effect.
 */
#include "missions/mission_system.h"

#include <climits>
#include <cmath>

#include "hud/menu_canvas.h"
#include "missions/bus_parts.h"
#include "missions/car_manager.h"
#include "missions/finish_canvas.h"
#include "platform/kits/vehicle/vehicle_camera.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/physics/rigidbody.h"

namespace citybus {

CITYBUS_COMPONENT(MissionSystem);

// One op is registered as clutchinteriadüz while its method is spelled with a plain u; a call by
// name needs the registered form.
void MissionSystem::describe(Describe<MissionSystem>& d) {
    d.field("spawnpoint", &MissionSystem::spawnpoint)
        .field("selectmoney", &MissionSystem::selectmoney)
        .field("startliner", &MissionSystem::startliner)
        .field("jobtriggers", &MissionSystem::jobtriggers)
        .field("notice", &MissionSystem::notice)
        .field("noticeintrailer", &MissionSystem::noticeintrailer)
        .field("noticetarget", &MissionSystem::noticetarget)
        .field("noticemoneytex", &MissionSystem::noticemoneytex)
        .hidden("noticetargetbool", &MissionSystem::noticetargetbool)
        .field("trailerpoints", &MissionSystem::trailerpoints)
        .field("jobtrigger", &MissionSystem::jobtrigger)
        .field("trailerselectpoint", &MissionSystem::trailerselectpoint)
        .field("missionactive", &MissionSystem::missionactive)
        .field("missionstarted", &MissionSystem::missionstarted)
        .field("carcode", &MissionSystem::carcode)
        .field("SelectCar", &MissionSystem::SelectCar)
        .field("MissionTargets", &MissionSystem::MissionTargets)
        .field("MissionDistanceTex", &MissionSystem::MissionDistanceTex)
        .field("MissionMoneyTex", &MissionSystem::MissionMoneyTex)
        .field("missionmoney", &MissionSystem::missionmoney)
        .field("FinishObject", &MissionSystem::FinishObject)
        .field("canvascode", &MissionSystem::canvascode)
        .field("finishcode", &MissionSystem::finishcode)
        .field("attachsound", &MissionSystem::attachsound)
        .field("camcode", &MissionSystem::camcode)
        .field("adscoming", &MissionSystem::adscoming)
        .field("busortala", &MissionSystem::busortala)
        .field("trackui", &MissionSystem::trackui)
        .field("spawnactive", &MissionSystem::spawnactive)
        .op("cek", &MissionSystem::cek)
        .op("trailerspawnselect", &MissionSystem::trailerspawnselect)
        .op("job1", &MissionSystem::job1)
        .op("job2", &MissionSystem::job2)
        .op("job3", &MissionSystem::job3)
        .op("job4", &MissionSystem::job4)
        .op("job5", &MissionSystem::job5)
        .op("spawnac", &MissionSystem::spawnac)
        .op("spawnkapat", &MissionSystem::spawnkapat)
        .op("adsac", &MissionSystem::adsac)
        .op("noticeac", &MissionSystem::noticeac)
        .op("noticekapa", &MissionSystem::noticekapa)
        .op("clutchinteriageri", &MissionSystem::clutchinteriageri)
        .op("clutchinteriadüz", &MissionSystem::clutchinteriaduz)
        .op("setsteersmoothdown", &MissionSystem::setsteersmoothdown)
        .op("setsteersmoothup", &MissionSystem::setsteersmoothup);
}

void MissionSystem::Start() {
    show(trackui, false);
    carcode = engine().find<CarManager>();
    // By then the bus spawner has chosen the bus.
    ScheduleCall("cek", 0.3f);
    missionstarted = false;
    camcode = engine().find<VehicleCamera>();
    ScheduleCall("adsac", 100);
    show(startliner, false);
    show(busortala, false);
}

// SelectCar has to be set before trailerspawnselect, which stops short of distances and pay when
// it is empty.
void MissionSystem::cek() {
    if (carcode)
        SelectCar = carcode->Selectcar;
    else
        log_line("MissionSystem: no CarManager in the scene; no bus for the board");
    trailerspawnselect();
    canvascode = engine().find<MenuCanvas>();
    // Live where it stands until the first job is chosen.
    show(FinishObject, true);
}

void MissionSystem::trailerspawnselect() {
    // From location 2 the five targets are stop points 1, 0, 3, 4 and 5. A location outside 0 to 5
    // keeps the targets already set, and they are still priced below.
    if (spawnpoint >= 0 && spawnpoint < kLocations) {
        if (trailerpoints.size() < kLocations || MissionTargets.size() < kJobs) {
            log_line("MissionSystem: the board needs 6 stop points and 5 targets, has " +
                     std::to_string(trailerpoints.size()) + " and " + std::to_string(MissionTargets.size()));
        } else {
            trailerselectpoint = trailerpoints[spawnpoint];
            for (int k = 1; k <= kJobs; ++k)
                MissionTargets[k - 1] = trailerpoints[destination_of(spawnpoint, k)];
        }
    }
    if (!SelectCar) return;
    // Straight-line distance from the bus, not from the stop; the text rounds, the pay cuts.
    for (size_t i = 0; i < MissionTargets.size() && i < kJobs; ++i) {
        if (!MissionTargets[i]) continue;
        // A distance of 849.6 shows as 850 KM and pays 849 * 5 = 4245 $.
        float d = distance(SelectCar->position(), MissionTargets[i]->position());
        // The cap keeps a huge distance within long long; converting a double beyond that range
        // would be undefined.
        if (i < MissionDistanceTex.size() && MissionDistanceTex[i])
            MissionDistanceTex[i]->text = std::to_string(static_cast<long long>(
                                              std::round(std::min(static_cast<double>(d), 1e18)))) + " KM";
        if (i < missionmoney.size()) missionmoney[i] = pay_for(d);
        if (i < MissionMoneyTex.size() && MissionMoneyTex[i] && i < missionmoney.size())
            MissionMoneyTex[i]->text = std::to_string(missionmoney[i]) + " $";
    }
}

// The negated test also sends NaN to 0. INT_MAX / 5 is 429496729.4, so 429496729 units still
// multiply to 2147483645, while 429496730 already give INT_MAX.
int MissionSystem::pay_for(double distance) {
    if (!(distance >= 0)) return 0;
    const double units = std::floor(distance);
    return units >= static_cast<double>(INT_MAX) / kPayPerUnit ? INT_MAX : kPayPerUnit * static_cast<int>(units);
}

void MissionSystem::job(int k) {
    // The flag stays set until Finish ends the job, so a second choice meanwhile is ignored.
    if (missionactive) return;
    size_t i = static_cast<size_t>(k - 1);
    show(notice, true);
    show(noticeintrailer, true);
    if (jobtrigger && trailerselectpoint)
        engine().instantiate(*jobtrigger, trailerselectpoint->position(), trailerselectpoint->rotation());
    else
        log_line("MissionSystem: no stop template or stop point; job " + std::to_string(k) + " has no stop");
    show(FinishObject, true);
    missionactive = true;
    // A missing target leaves the destination at its previous pose.
    if (FinishObject && i < MissionTargets.size() && MissionTargets[i])
        FinishObject->set_pose(MissionTargets[i]->position(), MissionTargets[i]->rotation());
    // The pay is the amount last worked out for the board, not computed again here; the result
    // panel receives it now and pays it when it opens.
    selectmoney = i < missionmoney.size() ? missionmoney[i] : 0;
    if (finishcode) finishcode->money = selectmoney;
    if (noticemoneytex) noticemoneytex->text = "+" + std::to_string(selectmoney) + "$";
    // Live again once the passengers are aboard (noticeac).
    show(FinishObject, false);
    // The fifth job leaves the bus as the board holds it; the board's close step frees it.
    if (k <= 4) hold_body(SelectCar.get(), RigidbodyConstraints::None);
    if (canvascode && canvascode->blurcode) canvascode->blurcode->set_enabled(false);
    // No task trigger refreshes the list while the job runs; the payout arms them again.
    show(jobtriggers, false);
    spawnac();
}

// FixedUpdate puts the bus back on its mark at every step while spawnactive is set; the end time
// is kept for noticekapa.
void MissionSystem::spawnac() {
    spawnactive = true;
    m_spawn_hold_until = engine().now() + 1;
    ScheduleCall("spawnkapat", 1);
}

void MissionSystem::spawnkapat() { spawnactive = false; }

void MissionSystem::FixedUpdate() {
    // Stands before the missionstarted branch, whose return would skip it.
    if (spawnactive && carcode && SelectCar) {
        const auto& marks = carcode->spawnpoints;
        if (spawnpoint >= 0 && static_cast<size_t>(spawnpoint) < marks.size() && marks[spawnpoint])
            SelectCar->set_pose(marks[spawnpoint]->position(), marks[spawnpoint]->rotation());
    }
    if (missionstarted) {
        show(attachsound, true);
        show(trackui, true);
        // Scheduled again at every step of the job; the first to run sets noticetargetbool and the
        // rest return at once.
        ScheduleCall("noticeac", 1);
        return;
    }
    show(attachsound, false);
    show(trackui, false);
    // Also scheduled at each step until the latch falls. These 2 s outlast the 1 s of noticeac, so
    // its leftovers still find the latch set and do not bring the destination back.
    if (noticetargetbool) ScheduleCall("noticekapa", 2);
    if (camcode && camcode->trailerAttached) camcode->trailerAttached = false;
}

void MissionSystem::noticeac() {
    if (noticetargetbool) return;
    show(FinishObject, true);
    noticetargetbool = true;
    show(notice, true);
    show(noticetarget, true);
}

void MissionSystem::noticekapa() {
    noticetargetbool = false;
    // Clears the further noticekapa calls that FixedUpdate has piled up over the last 2 s.
    CancelAllCalls();
    // A job chosen within 2 s after the last one ended loses its spawnkapat to the cancel above:
    // give the hold back the rest of its second, so the bus is never pinned for good.
    if (spawnactive) {
        // A job chosen 1.5 s after the last one ended holds the bus until 2.5 s; this runs at 2 s
        // and schedules the remaining 0.5 s.
        double left = m_spawn_hold_until - engine().now();
        if (left > 0)
            ScheduleCall("spawnkapat", static_cast<float>(left));
        else
            spawnkapat();
    }
}

void MissionSystem::adsac() {
    show(adscoming, true);
    ScheduleCall("adsac", 100);
}

// The four setters below test the result, so without a controller they change nothing.
VehicleController* MissionSystem::selected_controller() const {
    return citybus::bus_controller(SelectCar.get());
}

// Writes to the bus selected at the time of the call; one selected later keeps its own value.
void MissionSystem::clutchinteriageri() {
    if (auto* c = selected_controller()) c->clutchInertia = 0.7f;
}

void MissionSystem::clutchinteriaduz() {
    if (auto* c = selected_controller()) c->clutchInertia = 0.9f;
}

// Sets 1 where setsteersmoothup sets 2; the value stays until something writes it again.
void MissionSystem::setsteersmoothdown() {
    if (auto* c = selected_controller()) c->steerSmoothing = 1;
}

void MissionSystem::setsteersmoothup() {
    if (auto* c = selected_controller()) c->steerSmoothing = 2;
}

}  // namespace citybus
