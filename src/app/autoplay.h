#pragma once
// The headless autoplay: plays whole jobs as a player would, from the startup scene through the
// garage's level 1 button into "GamePlay", then for each job: waits for the board, picks a job,
// starts the engine with the key, drives to the stop, waits while the passengers board, drives the
// route to the destination, waits for the result panel and presses next. One line per paid job:
// "job K: pay P, wallet W". When the fuel gauge shows low fuel at the board and the wallet can pay,
// it closes the board, drives to the nearest pump, lets the bay fill the tank, says
// "refuel: paid P, wallet W" and drives back into a location, whose task trigger shows the board.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"

namespace citybus {

class Autopilot;
class Engine;
class FuelPoint;
class MenuCanvas;
class SceneObject;
class VehicleController;

class Autoplay {
public:
    enum class Status { Playing, Done, Failed };

    Autoplay(int jobs, std::ostream& out);
    ~Autoplay();

    // Called before every frame.
    Status step(Engine& engine);
    // Why it failed, for the exit message.
    const std::string& failure() const { return m_failure; }
    int jobs_paid() const { return m_paid; }

private:
    enum class Phase {
        Garage,       // wait for the garage, press level 1
        Board,        // wait for the board, pick a job
        EngineStart,  // the key, then wait for the engine
        ToStop,       // drive into the pick-up stop
        Boarding,     // wait for the passengers
        ToDestination,
        Result,       // wait for the result panel, note the pay, press next
        ToPump,       // from the board, low on fuel: drive into the nearest pump bay
        Filling,      // held at the pump while the tank fills
        BackToBoard,  // drive into a location, whose task trigger shows the board again
    };
    Status fail(Engine& engine, const std::string& why);
    void enter(Engine& engine, Phase phase);
    Status refuel_step(Engine& engine, VehicleController& bus, MenuCanvas& menu);
    // Plans the shortest road to one of the poses; false when none can be reached.
    bool drive_to_nearest(Engine& engine, VehicleController& bus, const std::vector<SceneObject*>& targets);

    int m_jobs;
    std::ostream& m_out;
    Phase m_phase = Phase::Garage;
    double m_phase_started = 0;
    int m_paid = 0;
    int m_wallet_before = 0;
    bool m_noted = false;  // this job's payout has been seen and printed
    std::unique_ptr<Autopilot> m_pilot;
    Ref<FuelPoint> m_bay;  // the bay filling the tank
    std::string m_failure;
};

}  // namespace citybus
