/*
 * Plays jobs from the garage through to the pay by clicking the game's own buttons and letting an
 * Autopilot drive. Each call of step makes one small move or waits, and m_phase carries the run
 * from frame to frame: board, engine, pick-up stop, boarding, destination, result, then the board
 * again. When the tank is low and the wallet can pay, the board phase turns off to a pump and
 * comes back without counting a job. The wallet noted at the board is what both the job's pay and
 * the fuel bill are measured against. A phase that overruns its limit, or a missing object it
 * needs, ends the run through fail.
 */
#include "app/autoplay.h"

#include <cstdio>
#include <ostream>

#include "app/autopilot.h"
#include "bus/fuel_point.h"
#include "bus/fuelui.h"
#include "garage/menu_manager.h"
#include "hud/menu_canvas.h"
#include "missions/finish_canvas.h"
#include "missions/car_manager.h"
#include "missions/jobtrigger.h"
#include "missions/mission_system.h"
#include "platform/engine.h"
#include "platform/kits/vehicle/dashboard_button.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/navigation/navigation_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene_manager.h"
#include "platform/ui/ui.h"
#include "scenes/fuel_stations.h"
#include "scenes/scene_names.h"
#include "state/save_keys.h"

namespace citybus {

namespace {

// How long each phase may take, in seconds of game time, before the run gives up.
constexpr double kLoadLimit = 60;
// Holds for one leg at a time, since enter restarts the clock: the drives to the stop, the
// destination, the pump and back to a board each get the full 400 s.
constexpr double kDriveLimit = 400;
// Also bounds the result phase, from parking at the destination until the next button takes input.
constexpr double kBoardingLimit = 90;

// Below this the fuel bar turns red and the low-fuel lamp comes on: time to refuel.
constexpr float kLowFuel = 0.2f;
// A whole tank fills in 15 s at the pump.
constexpr double kFillLimit = FuelPoint::kFillSeconds + 15;
// The board's locations (task triggers and start markers 0 to 5).
constexpr size_t kLocations = 6;

// The live button whose click runs `op` on a component of type T (among what else it runs, unless
// `alone`).
template <class T>
Button* button_for(Engine& e, const char* op, bool alone = false) {
    for (Button* b : e.find_all<Button>()) {
        // A binding whose target is gone, or is of another type, counts as another action. With
        // `alone`, a button bound to both newmissionclose and job1 is therefore passed over, while
        // one bound to newmissionclose only is taken.
        bool runs = false, others = false;
        for (const UiBinding& bind : b->onClick) {
            if (bind.op == op && bind.target && bind.target->type().is_a(T::static_type()))
                runs = true;
            else
                others = true;
        }
        if (runs && !(alone && others)) return b;
    }
    return nullptr;
}

bool board_shown(const MenuCanvas& menu) { return menu.missioncanvas && menu.missioncanvas->active_in_hierarchy(); }

// The board's own close button; the job buttons close the board too, but take a job.
Button* board_close(Engine& e) { return button_for<MenuCanvas>(e, "newmissionclose", true); }

// The level the fuel bar shows (its panel is hidden under the board); a scene without the gauge
// burns nothing.
float fuel_level(Engine& e) {
    for (fuelui* gauge : e.find_all<fuelui>(true))
        if (gauge->fuelvalue) return gauge->fuelvalue->fillAmount;
    // Reads as a full tank: the board phase never leaves for a pump, and the check after filling
    // passes.
    return 1.0f;
}

// A pump sells the missing fuel only for less than the wallet holds.
bool can_buy_fuel(Engine& e) {
    // The comparison is strict: at level 0.15 the missing 0.85 of a tank is priced, and a wallet
    // holding exactly that sum is not enough.
    return (1 - fuel_level(e)) * FuelPoint::kTankPrice < static_cast<float>(e.save().get_int(keys::money));
}

// The game's own hold on the bus is the sign of being parked, both at the stop and at the
// destination. Any constraint at all counts, and a bus without a body reads as free.
bool frozen(const VehicleController& bus) {
    Rigidbody* body = bus.rigidbody();
    return body && body->constraints != RigidbodyConstraints::None;
}

}  // namespace

// A stream cannot be copied, so the caller's `out` is written to directly and must outlive this
// object.
Autoplay::Autoplay(int jobs, std::ostream& out) : m_jobs(jobs), m_out(out) {}
Autoplay::~Autoplay() = default;

// Names the job after the last one paid, so with two paid it reports job 3. The pedals are handed
// back first, but m_phase stays as it was.
Autoplay::Status Autoplay::fail(Engine& engine, const std::string& why) {
    if (m_pilot) m_pilot->release();
    char at[32];
    std::snprintf(at, sizeof at, " (at %.2f s)", engine.time().time);
    m_failure = "autoplay: job " + std::to_string(m_paid + 1) + ": " + why + at;
    return Status::Failed;
}

// Phases are changed here and not by setting m_phase alone, or the new phase would inherit the old
// one's elapsed time and could fail at once.
void Autoplay::enter(Engine& engine, Phase phase) {
    m_phase = phase;
    m_phase_started = engine.time().time;
}

Autoplay::Status Autoplay::step(Engine& e) {
    const double in_phase = e.time().time - m_phase_started;
    const std::string scene = e.scenes().active_scene_name();

    // Handled before the switch because it runs in another scene: the checks below turn away
    // everything but the driving scene.
    if (m_phase == Phase::Garage) {
        if (scene == kGarageScene && !e.scenes().loading()) {
            MenuManager* menu = e.find<MenuManager>();
            // Once the garage has set itself up (it finds the scene loader when it starts).
            if (menu && menu->levelcode && !menu->levels.empty() && menu->levels[0]) {
                // The click starts the scene change and the phase moves on at once, so loading the
                // driving scene and waiting for its board share the same 60 s.
                if (!menu->levels[0]->click()) return fail(e, "the garage's level 1 button did not take the click");
                enter(e, Phase::Board);
            }
        } else if (in_phase > kLoadLimit) {
            return fail(e, "the garage did not open (scene \"" + scene + "\")");
        }
        return Status::Playing;
    }

    if (scene != kGamePlayScene || e.scenes().loading()) {
        if (in_phase > kLoadLimit) return fail(e, "\"GamePlay\" did not open (scene \"" + scene + "\")");
        return Status::Playing;
    }
    // Looked up afresh each frame, so no pointer to them is kept across a scene change.
    MissionSystem* board = e.find<MissionSystem>();
    MenuCanvas* menu = e.find<MenuCanvas>();
    if (!board || !menu) return fail(e, "the driving scene has no mission board or menu");
    SceneObject* bus_object = board->SelectCar.get();
    VehicleController* bus = bus_object ? bus_object->get_component<VehicleController>() : nullptr;

    switch (m_phase) {
        case Phase::Garage:
            break;
        case Phase::Board: {
            // The board shows at the start (the bus stands in its location's task trigger) and 3 s
            // after "next".
            bool shown = menu->missioncanvas && menu->missioncanvas->active_in_hierarchy();
            // A job still marked active keeps the run waiting too, since the check after the click
            // relies on missionactive having been false before it.
            if (!shown || !bus || board->missionactive) {
                if (in_phase > kLoadLimit) return fail(e, "the mission board did not show");
                return Status::Playing;
            }
            // Vary the job: the first, second, ... in turn.
            const int k = m_paid % 5 + 1;
            // With 0 paid this is job1, with 4 paid job5, with 5 paid job1 again. A trip to the
            // pump leaves m_paid alone, so the same job is picked afterwards.
            const std::string op = "job" + std::to_string(k);
            Button* job = button_for<MissionSystem>(e, op.c_str());
            if (!job) return fail(e, "the board has no button for " + op);
            // UI input pauses for a second whenever the driving panel shows: tap once it listens.
            if (!job->accepts_input()) {
                if (in_phase > kLoadLimit) return fail(e, "the button of " + op + " never took input");
                return Status::Playing;
            }
            // Taken again on the return from the pump, so fuel does not spoil the pay check: from
            // 1000, a fill costing 150 leaves 850, and the job's pay is then counted from 850.
            m_wallet_before = e.save().get_int(keys::money);
            // A low tank that the wallet cannot fill does not stop the run: the job is taken with
            // what is left.
            if (fuel_level(e) < kLowFuel && can_buy_fuel(e)) {
                Button* close = board_close(e);
                if (!close) return fail(e, "the board has no close button to go and refuel");
                if (!close->click()) return fail(e, "the board's close button did not take the click");
                // The pump phase plans a route only when there is no pilot. The one left from the
                // last job would drive on to its old destination.
                m_pilot.reset();
                enter(e, Phase::ToPump);
                return Status::Playing;
            }
            // missionactive is read straight after the click, so the button has to start the job
            // within this call.
            if (!job->click() || !board->missionactive)
                return fail(e, "the button of " + op + " did not start the job");
            enter(e, Phase::EngineStart);
            return Status::Playing;
        }
        case Phase::EngineStart: {
            if (!bus) return fail(e, "the board lost its bus");
            // The spawn hold pins the bus for a second after the choice.
            if (board->spawnactive) return Status::Playing;
            // engineStarting keeps the key from being pressed again on every frame of a start. A
            // start that ends without the engine running leads to another press, until 10 s after
            // the job was chosen, spawn hold included.
            if (!bus->engineRunning && !bus->engineStarting) {
                // Tested before the key, so that an empty tank is not reported as an engine that
                // did not start.
                if (fuel_level(e) < fuelui::kEmpty) return fail(e, "the tank is empty");
                DashboardButton* key = e.find<DashboardButton>();
                if (!key || !key->live()) return fail(e, "no engine key to press");
                key->press();
            }
            if (bus->engineRunning) {
                jobtrigger* stop = e.find<jobtrigger>();
                NavMesh* mesh = e.system<NavigationSystem>().mesh();
                if (!stop) return fail(e, "no pick-up stop after choosing the job");
                if (!mesh) return fail(e, "no navigation mesh");
                // A new pilot for each leg plans from where the bus stands and starts with its
                // replans unspent. It keeps references to the bus and the mesh, so it must not be
                // used after either is gone.
                m_pilot = std::make_unique<Autopilot>(*bus, *mesh);
                if (!m_pilot->set_target(stop->object().position(), stop->object().rotation()))
                    return fail(e, "no road to the pick-up stop, " + m_pilot->describe());
                enter(e, Phase::ToStop);
            } else if (in_phase > 10) {
                return fail(e, "the engine did not start");
            }
            return Status::Playing;
        }
        case Phase::ToStop: {
            // Parked: the stop holds the bus and the passengers start boarding.
            if (frozen(*bus)) {
                // The pilot is not updated while passengers board, so its last pedal demand is
                // given up here.
                m_pilot->release();
                enter(e, Phase::Boarding);
                return Status::Playing;
            }
            // Arrived does not end the leg; only the hold tested above does. Updating goes on
            // after arrival because the pilot then keeps both brakes applied, and a bus that is
            // never held fails at the limit with its own message.
            if (m_pilot->update(e.time().delta_time) == Autopilot::State::Arrived && in_phase > 1) {
                // Standing on the stop point but not held: wait a moment for the sensors.
                if (in_phase > kDriveLimit) return fail(e, "stood on the stop without being parked");
            }
            if (in_phase > kDriveLimit) return fail(e, "did not reach the pick-up stop, " + m_pilot->describe());
            return Status::Playing;
        }
        // Waits for three things together: the mission started, the bus free and the engine
        // running. The bus must be free before the next phase begins, because that phase takes any
        // hold as parked at the destination and would jump straight to the result.
        case Phase::Boarding: {
            // Boarding ends with missionstarted; the stop frees the bus at the same moment.
            if (board->missionstarted && !frozen(*bus) && bus->engineRunning) {
                SceneObject* target = board->FinishObject.get();
                NavMesh* mesh = e.system<NavigationSystem>().mesh();
                if (!target || !mesh) return fail(e, "no destination to drive to");
                m_pilot = std::make_unique<Autopilot>(*bus, *mesh);
                if (!m_pilot->set_target(target->position(), target->rotation()))
                    return fail(e, "no road to the destination, " + m_pilot->describe());
                enter(e, Phase::ToDestination);
            } else if (in_phase > kBoardingLimit) {
                return fail(e, "the passengers did not board");
            }
            return Status::Playing;
        }
        case Phase::ToDestination: {
            if (frozen(*bus)) {
                m_pilot->release();
                enter(e, Phase::Result);
                return Status::Playing;
            }
            m_pilot->update(e.time().delta_time);
            if (in_phase > kDriveLimit) return fail(e, "did not reach the destination, " + m_pilot->describe());
            return Status::Playing;
        }
        // Runs in two parts, split by m_noted. The pay is checked and counted once, then the next
        // button may need several frames to take input; without the flag, each of those frames
        // would count the job again.
        case Phase::Result: {
            if (!m_noted) {
                bool shown = menu->finishcanvas && menu->finishcanvas->active_in_hierarchy();
                if (!shown) {
                    if (in_phase > kBoardingLimit) return fail(e, "the result panel did not open");
                    return Status::Playing;
                }
                FinishCanvas* result = e.find<FinishCanvas>();
                const int pay = result ? result->money : 0;
                const int wallet = e.save().get_int(keys::money);
                // The growth must match exactly: from 850 with a pay of 300 the wallet has to hold
                // 1150. Without a FinishCanvas the pay is taken as 0, so any growth fails.
                if (wallet - m_wallet_before != pay)
                    return fail(e, "the wallet grew by " + std::to_string(wallet - m_wallet_before) +
                                       " for a pay of " + std::to_string(pay));
                ++m_paid;
                m_noted = true;
                m_out << "job " << m_paid << ": pay " << pay << ", wallet " << wallet << std::endl;
                // The last job ends here with the result panel still open, since next is not
                // clicked.
                if (m_paid >= m_jobs) return Status::Done;
            }
            Button* next = button_for<MenuCanvas>(e, "next");
            if (!next) return fail(e, "the result panel has no next button");
            if (!next->accepts_input()) {
                if (in_phase > kBoardingLimit) return fail(e, "the result panel's next button never took input");
                return Status::Playing;
            }
            if (!next->click()) return fail(e, "the result panel's next button did not take the click");
            m_noted = false;
            enter(e, Phase::Board);
            return Status::Playing;
        }
        case Phase::ToPump:
        case Phase::Filling:
        case Phase::BackToBoard:
            if (!bus) return fail(e, "the scene lost its bus on the way to refuel");
            return refuel_step(e, *bus, *menu);
    }
    return Status::Playing;
}

// Runs the trip for fuel: to a pump, filling, and back to a board, where step takes over again
// with the job still to be chosen.
Autoplay::Status Autoplay::refuel_step(Engine& e, VehicleController& bus, MenuCanvas& menu) {
    const double in_phase = e.time().time - m_phase_started;
    switch (m_phase) {
        case Phase::ToPump: {
            // Looks at each bay, not just the one the pilot chose, so a fill begun at another bay
            // counts. It comes before the time limit, so a fill seen on the last frame still
            // succeeds.
            for (FuelPoint* bay : e.find_all<FuelPoint>()) {
                if (!bay->doldur) continue;
                // Held fast at the pump while the tank fills.
                m_bay = bay;
                if (m_pilot) m_pilot->release();
                enter(e, Phase::Filling);
                return Status::Playing;
            }
            if (in_phase > kDriveLimit)
                return fail(e, "did not reach a fuel pump" + (m_pilot ? ", " + m_pilot->describe() : ""));
            // A location passed on the way holds the bus at its board: close it and drive on.
            if (board_shown(menu)) {
                // Nothing is driven while the board is up. A close button that is absent or not
                // yet listening is tried again next frame, within the drive limit.
                Button* close = board_close(e);
                if (close && close->accepts_input()) close->click();
                return Status::Playing;
            }
            if (!bus.engineRunning) {
                if (bus.engineStarting) return Status::Playing;
                DashboardButton* key = e.find<DashboardButton>();
                if (!key || !key->live()) return fail(e, "no engine key to press on the way to the pump");
                key->press();
                return Status::Playing;
            }
            // Planned once per trip, after the board is closed and the engine runs, and then kept
            // until the bay starts to fill.
            if (!m_pilot) {
                FuelStations* stations = e.find<FuelStations>();
                std::vector<SceneObject*> bays;
                if (stations)
                    for (const Ref<FuelPoint>& bay : stations->bays)
                        if (bay) bays.push_back(&bay->object());
                if (!drive_to_nearest(e, bus, bays)) return fail(e, "no road to a fuel pump");
            }
            if (m_pilot->update(e.time().delta_time) == Autopilot::State::Arrived) {
                // Asked only once the bus stands at the bay. With no such panel showing, the run
                // waits on for the fill to begin.
                for (FuelPoint* bay : e.find_all<FuelPoint>())
                    if (bay->fuelnotmoneycanvas && bay->fuelnotmoneycanvas->active_in_hierarchy())
                        return fail(e, "the pump asked for more money than the wallet holds");
            }
            return Status::Playing;
        }
        case Phase::Filling: {
            FuelPoint* bay = m_bay.get();
            // A bay that is gone is treated like one that has finished, and the level below
            // decides whether the fill succeeded.
            if (bay && bay->doldur) {
                if (in_phase > kFillLimit) return fail(e, "the tank did not fill at the pump");
                return Status::Playing;
            }
            // Allows a little short of full: 0.995 passes, while 0.98 means the bus left too
            // early.
            if (fuel_level(e) < 0.99f)
                return fail(e, "left the pump with the tank at " + std::to_string(fuel_level(e)));
            const int wallet = e.save().get_int(keys::money);
            m_out << "refuel: paid " << m_wallet_before - wallet << ", wallet " << wallet << std::endl;
            m_pilot.reset();
            enter(e, Phase::BackToBoard);
            return Status::Playing;
        }
        case Phase::BackToBoard: {
            // Driving into a location's task trigger shows the board and holds the bus there.
            if (board_shown(menu)) {
                // Destroying a pilot does not give back the pedals, so release has to come before
                // reset.
                if (m_pilot) m_pilot->release();
                m_pilot.reset();
                enter(e, Phase::Board);
                return Status::Playing;
            }
            if (in_phase > kDriveLimit)
                return fail(e, "did not get back to a location's board" +
                                   (m_pilot ? ", " + m_pilot->describe() : ""));
            if (!m_pilot) {
                CarManager* spawner = e.find<CarManager>();
                std::vector<SceneObject*> starts;
                // Only the first six spawn points belong to boards, so later ones are not offered
                // as targets; empty entries are skipped.
                if (spawner)
                    for (size_t n = 0; n < spawner->spawnpoints.size() && n < kLocations; ++n)
                        if (spawner->spawnpoints[n]) starts.push_back(spawner->spawnpoints[n].get());
                if (!drive_to_nearest(e, bus, starts)) return fail(e, "no road back to a location");
            }
            m_pilot->update(e.time().delta_time);
            return Status::Playing;
        }
        default:
            return Status::Playing;
    }
}

// Picks by length of planned route, not straight distance: of routes of 120 m and 90 m the second
// is kept, and a tie keeps the earlier target. On success m_pilot is ready to update; on failure
// it is null, which also covers an empty list.
bool Autoplay::drive_to_nearest(Engine& e, VehicleController& bus, const std::vector<SceneObject*>& targets) {
    NavMesh* mesh = e.system<NavigationSystem>().mesh();
    m_pilot.reset();
    if (!mesh) return false;
    for (SceneObject* target : targets) {
        // Planning sends the bus no pedal demand, so the pilots that lose can be dropped without a
        // release. They share one driving mesh, cached per scene mesh, so it is not rebuilt for
        // each target.
        auto pilot = std::make_unique<Autopilot>(bus, *mesh);
        if (!pilot->set_target(target->position(), target->rotation())) continue;
        if (!m_pilot || pilot->remaining() < m_pilot->remaining()) m_pilot = std::move(pilot);
    }
    return m_pilot != nullptr;
}

}  // namespace citybus
