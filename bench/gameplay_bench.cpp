// The "GamePlay" scene run headless, as the autoplay runs it: 60 frames and 50 fixed steps a second
// of game time, as fast as the machine allows. The bus spawner's set-up: Bus0 is the player's, the
// other four switched off. Bars: one bus driving by the autopilot at least 600 game seconds per wall
// second, five buses standing at least 400 (the game's missions, HUD and route line come on top).
//
// One iteration is one second of game time; `game_s_per_wall_s` is the figure the bars are about.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/autopilot.h"
#include "platform/audio/clip_names.h"
#include "platform/engine.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/navigation/navigation_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene_manager.h"
#include "scenes/scene_names.h"
#include "scenes/scenes.h"

namespace citybus {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kFramesPerSecond = 60;
constexpr int kLocations = 6;

struct GamePlayRun {
    GamePlayRun() {
        engine.log().set_sink([](const LogLine&) {});
        register_game_clips();
        register_scenes(engine.scenes());
        engine.scenes().load_now(kGamePlayScene);
        for (int i = 0; i < 5; ++i) buses[i] = engine.find_object("Bus" + std::to_string(i));
        for (int i = 0; i < kLocations; ++i) {
            spawn[i] = engine.find_object("SpawnPoint" + std::to_string(i));
            stop[i] = engine.find_object("StopPoint" + std::to_string(i));
        }
        mesh = engine.system<NavigationSystem>().mesh();
    }
    bool complete() const {
        for (int i = 0; i < 5; ++i)
            if (!buses[i]) return false;
        for (int i = 0; i < kLocations; ++i)
            if (!spawn[i] || !stop[i]) return false;
        return mesh != nullptr;
    }
    void second() {
        for (int f = 0; f < kFramesPerSecond; ++f) engine.frame(kFrame);
    }

    Engine engine;
    SceneObject* buses[5] = {};
    SceneObject* spawn[kLocations] = {};
    SceneObject* stop[kLocations] = {};
    NavMesh* mesh = nullptr;
};

using Clock = std::chrono::steady_clock;

void report(benchmark::State& state, double game_seconds, Clock::duration wall, const GamePlayRun& run) {
    double wall_s = std::chrono::duration<double>(wall).count();
    state.counters["game_s_per_wall_s"] = wall_s > 0 ? game_seconds / wall_s : 0;
    state.counters["fixed_steps_per_game_s"] =
        game_seconds > 0 ? static_cast<double>(run.engine.time().fixed_step_count) / run.engine.time().time
                         : 0;
}

// Bus0 drives from its start marker to each location's stop point in turn, round the city, and
// sets off for the next one as soon as it stands on a stop.
void BM_GamePlayOneBusDriving(benchmark::State& state) {
    auto run = std::make_unique<GamePlayRun>();
    if (!run->complete()) {
        state.SkipWithError("the GamePlay scene lacks its buses, markers or navigation mesh");
        return;
    }
    for (int i = 1; i < 5; ++i) run->buses[i]->set_active(false);
    auto* bus = run->buses[0]->get_component<VehicleController>();
    auto* body = run->buses[0]->get_component<Rigidbody>();
    body->teleport(run->spawn[0]->position(), run->spawn[0]->rotation());
    bus->engineRunning = true;
    run->second();
    Autopilot pilot(*bus, *run->mesh);
    int next = 1, trips = 0, failures = 0;
    pilot.set_target(run->stop[next]->position(), run->stop[next]->rotation());
    double metres = 0;
    Vec3 last = run->buses[0]->position();

    double game = 0;
    Clock::duration wall{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int f = 0; f < kFramesPerSecond; ++f) {
            Autopilot::State s = pilot.update(static_cast<float>(kFrame));
            if (s != Autopilot::State::Driving) {
                if (s == Autopilot::State::Arrived)
                    ++trips;
                else
                    ++failures;
                next = (next + 1) % kLocations;
                pilot.set_target(run->stop[next]->position(), run->stop[next]->rotation());
            }
            run->engine.frame(kFrame);
        }
        wall += Clock::now() - t0;
        game += 1;
        Vec3 p = run->buses[0]->position();
        metres += glm::length(p - last);
        last = p;
    }
    report(state, game, wall, *run);
    state.counters["trips"] = trips;
    state.counters["trips_failed"] = failures;
    state.counters["km_per_game_h"] = game > 0 ? metres / game * 3.6 : 0;
}
BENCHMARK(BM_GamePlayOneBusDriving)->Iterations(300)->Unit(benchmark::kMillisecond);

// All five buses standing at their start markers, nothing driving.
void BM_GamePlayFiveBusesStanding(benchmark::State& state) {
    auto run = std::make_unique<GamePlayRun>();
    if (!run->complete()) {
        state.SkipWithError("the GamePlay scene lacks its buses, markers or navigation mesh");
        return;
    }
    run->second();
    double game = 0;
    Clock::duration wall{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        run->second();
        wall += Clock::now() - t0;
        game += 1;
    }
    report(state, game, wall, *run);
}
BENCHMARK(BM_GamePlayFiveBusesStanding)->Iterations(300)->Unit(benchmark::kMillisecond);

// Bus0 alone, standing with its engine idling: the bus spawner's scene before the player moves off.
void BM_GamePlayOneBusStanding(benchmark::State& state) {
    auto run = std::make_unique<GamePlayRun>();
    if (!run->complete()) {
        state.SkipWithError("the GamePlay scene lacks its buses, markers or navigation mesh");
        return;
    }
    for (int i = 1; i < 5; ++i) run->buses[i]->set_active(false);
    run->buses[0]->get_component<VehicleController>()->engineRunning = true;
    run->second();
    double game = 0;
    Clock::duration wall{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        run->second();
        wall += Clock::now() - t0;
        game += 1;
    }
    report(state, game, wall, *run);
}
BENCHMARK(BM_GamePlayOneBusStanding)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace citybus
