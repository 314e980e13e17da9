// A whole job played by the autoplay, headless at 60 frames a second: how many seconds of game time
// pass per second of wall time (bar: at least 200).

#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

#include "app/autoplay.h"
#include "platform/audio/clip_names.h"
#include "platform/engine.h"
#include "platform/scene_manager.h"
#include "scenes/scene_names.h"
#include "scenes/scenes.h"

namespace citybus {
namespace {

void BM_AutoplayedJob(benchmark::State& state) {
    double game = 0, wall = 0;
    for (auto _ : state) {
        Engine engine;
        register_game_clips();
        register_scenes(engine.scenes());
        engine.random().seed(static_cast<uint64_t>(state.range(0)));
        engine.scenes().load_now(kStartupScene);
        std::ostringstream out;
        Autoplay play(1, out);
        auto start = std::chrono::steady_clock::now();
        double t0 = engine.time().time;
        Autoplay::Status s = Autoplay::Status::Playing;
        while ((s = play.step(engine)) == Autoplay::Status::Playing) engine.frame(1.0 / 60);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        game += engine.time().time - t0;
        if (s != Autoplay::Status::Done) state.SkipWithError(play.failure().c_str());
    }
    state.counters["game_seconds"] = game / state.iterations();
    state.counters["times_real_time"] = game / wall;
}
BENCHMARK(BM_AutoplayedJob)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace citybus
