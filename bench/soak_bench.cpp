// A long shift: the autoplay plays job after job (refuelling when the tank runs low) for two hours
// of game time in one driving scene. It prints the memory held (resident and peak) and the live
// object count once the first job is paid and again at the end; the bar is that they stay flat
// (the end within 8 MiB of the start, and as many objects give or take a hundred).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/autoplay.h"
#include "platform/audio/clip_names.h"
#include "platform/engine.h"
#include "platform/save_store.h"
#include "platform/scene_manager.h"
#include "scenes/scene_names.h"
#include "scenes/scenes.h"

namespace citybus {
namespace {

namespace fs = std::filesystem;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kFlatMiB = 8;
constexpr long kFlatObjects = 100;

struct Memory {
    double time = 0;
    double resident_mib = 0;
    double peak_mib = 0;
    long objects = 0;
    double log_kib = 0;
    unsigned long long log_written = 0;

    static Memory now(Engine& e) {
        Memory m;
        m.time = e.time().time;
        // The kernel's own figures: resident now and its high-water mark.
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            double* to = line.rfind("VmRSS:", 0) == 0   ? &m.resident_mib
                         : line.rfind("VmHWM:", 0) == 0 ? &m.peak_mib
                                                        : nullptr;
            if (to) *to = std::stod(line.substr(6)) * 1024.0 / kMiB;  // given in KiB
        }
        m.objects = static_cast<long>(ObjectTable::current().live_count());
        m.log_kib = static_cast<double>(e.log().bytes()) / 1024.0;
        m.log_written = e.log().written();
        return m;
    }
    void print(const char* when, int jobs) const {
        std::printf("soak %-5s game %7.0f s, %3d jobs paid: resident %6.1f MiB, peak %6.1f MiB, %6ld objects, "
                    "log %7.1f KiB for %llu lines\n",
                    when, time, jobs, resident_mib, peak_mib, objects, log_kib, log_written);
    }
};

void BM_SoakShift(benchmark::State& state) {
    const double shift = state.range(0) * 3600.0;
    for (auto _ : state) {
        fs::path data = fs::temp_directory_path() / ("citybus-soak-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        {
            Engine engine;
            unsigned long long refuels = 0;
            std::ostringstream out;
            register_game_clips();
            auto store = std::make_unique<SaveStore>();
            store->open((data / SaveStore::kFileName).string());
            engine.set_save_store(std::move(store));
            register_scenes(engine.scenes());
            engine.random().seed(static_cast<uint64_t>(state.range(1)));
            engine.scenes().load_now(kStartupScene);
            Autoplay play(100000, out);
            Memory start;
            bool started = false;
            Autoplay::Status s = Autoplay::Status::Playing;
            while (engine.time().time < shift && (s = play.step(engine)) == Autoplay::Status::Playing) {
                if (!started && play.jobs_paid() >= 1) {
                    start = Memory::now(engine);
                    start.print("start", play.jobs_paid());
                    started = true;
                }
                engine.frame(1.0 / 60);
            }
            const Memory end = Memory::now(engine);
            end.print("end", play.jobs_paid());
            std::istringstream said(out.str());
            for (std::string l; std::getline(said, l);) refuels += l.rfind("refuel:", 0) == 0;
            state.counters["jobs_paid"] = play.jobs_paid();
            state.counters["refuels"] = static_cast<double>(refuels);
            state.counters["resident_start_MiB"] = start.resident_mib;
            state.counters["resident_end_MiB"] = end.resident_mib;
            state.counters["peak_MiB"] = end.peak_mib;
            state.counters["objects_start"] = static_cast<double>(start.objects);
            state.counters["objects_end"] = static_cast<double>(end.objects);
            state.counters["log_KiB"] = end.log_kib;
            if (s == Autoplay::Status::Failed) {
                state.SkipWithError(play.failure().c_str());
            } else if (!started) {
                state.SkipWithError("no job was paid");
            } else if (end.resident_mib - start.resident_mib > kFlatMiB ||
                       std::abs(end.objects - start.objects) > kFlatObjects) {
                state.SkipWithError("memory or objects grew over the shift");
            }
        }
        fs::remove_all(data);
    }
}
BENCHMARK(BM_SoakShift)
    ->ArgNames({"hours", "seed"})
    ->Args({2, 3})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace citybus
