// The driving scene run headless at 60 frames and 50 fixed steps a second of game time, as fast as
// the machine allows; `game_s_per_wall_s` is the figure the bars are about, counted once the scene
// is up (its load is not in it).
//
// The platform's share: the city and the five buses (build_city_and_buses) with the level manager
// switching its layout every frame, and no game logic. The bus spawner's set-up: Bus0 driven, the
// other four switched off. Bars: one bus driving by the autopilot at least 600 game seconds per wall
// second, five buses standing at least 400 (the game's missions, HUD and route line come on top).
//
// The whole "GamePlay" scene as the game plays it: jobs played by the autoplay (board, engine key,
// the autopilot to the stop, boarding, the route, payout), and the bus standing at the board.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>

#include "app/autopilot.h"
#include "app/autoplay.h"
#include "platform/audio/clip_names.h"
#include "platform/engine.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene_manager.h"
#include "scenes/gameplay_parts.h"
#include "scenes/scene_names.h"
#include "scenes/scenes.h"
#include "state/level_manager.h"

namespace citybus {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kFramesPerSecond = 60;

using Clock = std::chrono::steady_clock;

// Game seconds per wall second over the timed stretches.
struct Pace {
    double game = 0;
    Clock::duration wall{};
    void report(benchmark::State& state, const Engine& e) const {
        double wall_s = std::chrono::duration<double>(wall).count();
        state.counters["game_s_per_wall_s"] = wall_s > 0 ? game / wall_s : 0;
        state.counters["fixed_steps_per_game_s"] =
            e.time().time > 0 ? static_cast<double>(e.time().fixed_step_count) / e.time().time : 0;
    }
};

// --- the platform's share -------------------------------------------------------------------------

struct CityRun {
    CityRun() {
        engine.log().set_sink([](const LogLine&) {});
        register_game_clips();
        BuildSteps steps = build_city_and_buses(world);
        while (steps.step()) {
        }
        SceneObject& levels = engine.create_object("LevelManager");
        auto& manager = levels.add_component<LevelManager>();
        for (const Ref<SceneObject>& level : world.city.levels) manager.levels.push_back(level);
    }
    bool complete() const {
        return world.nav_mesh && world.buses.size() == 5 && world.city.stop_points.size() == 6;
    }
    void second() {
        for (int f = 0; f < kFramesPerSecond; ++f) engine.frame(kFrame);
    }

    Engine engine;
    GameplayWorld world;
};

// Bus0 drives from its start marker to each location's stop point in turn, round the city, and
// sets off for the next one as soon as it stands on a stop.
void BM_PlatformOneBusDriving(benchmark::State& state) {
    auto run = std::make_unique<CityRun>();
    if (!run->complete()) {
        state.SkipWithError("the city lacks its buses, stops or navigation mesh");
        return;
    }
    std::vector<BusParts>& buses = run->world.buses;
    for (size_t i = 1; i < buses.size(); ++i) buses[i].root->set_active(false);
    const auto& stops = run->world.city.stop_points;
    const SceneObject& start = *run->world.city.spawn_points[0];
    buses[0].body->teleport(start.position(), start.rotation());
    buses[0].controller->engineRunning = true;
    run->second();
    Autopilot pilot(*buses[0].controller, *run->world.nav_mesh);
    size_t next = 1;
    int trips = 0, failures = 0;
    pilot.set_target(stops[next]->position(), stops[next]->rotation());
    double metres = 0;
    Vec3 last = buses[0].root->position();

    Pace pace;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int f = 0; f < kFramesPerSecond; ++f) {
            Autopilot::State s = pilot.update(static_cast<float>(kFrame));
            if (s != Autopilot::State::Driving) {
                ++(s == Autopilot::State::Arrived ? trips : failures);
                next = (next + 1) % stops.size();
                pilot.set_target(stops[next]->position(), stops[next]->rotation());
            }
            run->engine.frame(kFrame);
        }
        pace.wall += Clock::now() - t0;
        pace.game += 1;
        Vec3 p = buses[0].root->position();
        metres += glm::length(p - last);
        last = p;
    }
    pace.report(state, run->engine);
    state.counters["trips"] = trips;
    state.counters["trips_failed"] = failures;
    state.counters["km_per_game_h"] = pace.game > 0 ? metres / pace.game * 3.6 : 0;
}
BENCHMARK(BM_PlatformOneBusDriving)->Iterations(300)->Unit(benchmark::kMillisecond);

// All five buses standing at their start markers with their engines idling, nothing driving. At
// rest for two seconds, a bus falls asleep; Arg 1 keeps them awake by easing the handbrake on and
// off every second, the cost of five buses standing on their springs.
void BM_PlatformFiveBusesStanding(benchmark::State& state) {
    auto run = std::make_unique<CityRun>();
    if (!run->complete()) {
        state.SkipWithError("the city lacks its buses, stops or navigation mesh");
        return;
    }
    const bool stir = state.range(0) != 0;
    for (BusParts& bus : run->world.buses) bus.controller->engineRunning = true;
    run->second();
    Pace pace;
    bool on = false;
    for (auto _ : state) {
        if (stir) {
            on = !on;
            for (BusParts& bus : run->world.buses) bus.controller->drive({0, 0, 0, on ? 0.5f : 0.0f});
        }
        auto t0 = Clock::now();
        run->second();
        pace.wall += Clock::now() - t0;
        pace.game += 1;
    }
    pace.report(state, run->engine);
    int asleep = 0;
    for (BusParts& bus : run->world.buses) asleep += bus.body->sleeping();
    state.counters["buses_asleep"] = asleep;
}
BENCHMARK(BM_PlatformFiveBusesStanding)
    ->ArgName("stirred")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// --- the whole scene ------------------------------------------------------------------------------

// From the startup scene through the garage into "GamePlay", by the autoplay; returns once the
// driving scene is up, with the autoplay ready to go on.
struct SceneRun {
    explicit SceneRun(int jobs) : play(jobs, out) {
        engine.log().set_sink([](const LogLine&) {});
        register_game_clips();
        register_scenes(engine.scenes());
        engine.random().seed(2);
        engine.scenes().load_now(kStartupScene);
        for (int i = 0; i < 60 * 120 && status == Autoplay::Status::Playing; ++i) {
            if (engine.scenes().active_scene_name() == kGamePlayScene && !engine.scenes().loading()) break;
            status = play.step(engine);
            engine.frame(kFrame);
        }
    }
    bool up() {
        return status == Autoplay::Status::Playing && engine.scenes().active_scene_name() == kGamePlayScene;
    }

    Engine engine;
    std::ostringstream out;
    Autoplay play;
    Autoplay::Status status = Autoplay::Status::Playing;
};

// Whole jobs played by the autoplay, each driven by the autopilot to the stop and on to the
// destination; one iteration is one second of game time, stopping early once the jobs are paid.
void BM_GamePlayAutoplayedJobs(benchmark::State& state) {
    SceneRun run(3);
    if (!run.up()) {
        state.SkipWithError("the autoplay did not reach the driving scene");
        return;
    }
    Pace pace;
    for (auto _ : state) {
        if (run.status != Autoplay::Status::Playing) continue;
        auto t0 = Clock::now();
        for (int f = 0; f < kFramesPerSecond && run.status == Autoplay::Status::Playing; ++f) {
            run.status = run.play.step(run.engine);
            run.engine.frame(kFrame);
        }
        pace.wall += Clock::now() - t0;
        pace.game += 1;
    }
    if (run.status == Autoplay::Status::Failed) state.SkipWithError(run.play.failure().c_str());
    pace.report(state, run.engine);
    state.counters["jobs_paid"] = run.play.jobs_paid();
}
BENCHMARK(BM_GamePlayAutoplayedJobs)->Iterations(400)->Unit(benchmark::kMillisecond);

// The driving scene with its bus standing at the board, nothing chosen: the interface, the jobs'
// triggers and the level manager going on round it.
void BM_GamePlayAtTheBoard(benchmark::State& state) {
    SceneRun run(1);
    if (!run.up()) {
        state.SkipWithError("the autoplay did not reach the driving scene");
        return;
    }
    Pace pace;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int f = 0; f < kFramesPerSecond; ++f) run.engine.frame(kFrame);
        pace.wall += Clock::now() - t0;
        pace.game += 1;
    }
    pace.report(state, run.engine);
}
BENCHMARK(BM_GamePlayAtTheBoard)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace citybus
