// SaveStore: a committed write and a read from memory, on a store the size of the game's.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/save_store.h"

namespace citybus {
namespace {

namespace fs = std::filesystem;

// Runs each benchmark against a store in a fresh temporary directory, filled before timing starts
// and removed afterwards. The write cases pass a lambda to time_writes, which clocks each call
// separately, while the read cases loop directly over keys the constructor has set. Some cases
// check the result after the loop, so a lost write or wrong value fails the run.
struct TempStore {
    TempStore() {
        std::string tmpl = (fs::temp_directory_path() / "citybus-bench-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so it needs a writable string. If it fails,
        // dir stays empty, ok becomes false and the destructor removes nothing.
        if (mkdtemp(tmpl.data())) dir = tmpl;
        ok = !dir.empty() && store.open((dir / SaveStore::kFileName).string());
        // About as many keys as the game keeps.
        for (int i = 0; i < 80; ++i) store.set_int("key" + std::to_string(i), i);
        store.set_string("plaka", "34 BUS 34");
    }
    ~TempStore() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    fs::path dir;
    SaveStore store;
    bool ok = false;
};

// Each write is also timed on its own, so the median write shows next to the mean.
template <class Write>
void time_writes(benchmark::State& state, Write write) {
    std::vector<double> us;
    us.reserve(1 << 20);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        write();
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(us.begin(), us.end());
    // A run skipped before its loop takes no samples, and indexing the empty vector would be
    // invalid. With 1000 samples the median is us[500] and p99 is us[990].
    if (!us.empty()) {
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[us.size() * 99 / 100];
    }
}

void BM_SaveStoreWriteInt(benchmark::State& state) {
    TempStore t;
    if (!t.ok) state.SkipWithError("no store file");
    int value = 0;
    time_writes(state, [&] { t.store.set_int("money", ++value); });
    // A second store opened on the same path must get the value from the file, not from the first
    // store's memory.
    SaveStore reopened;
    if (!reopened.open(t.store.path()) || reopened.get_int("money") != value)
        state.SkipWithError("write lost");
}
BENCHMARK(BM_SaveStoreWriteInt)->Unit(benchmark::kMicrosecond);

void BM_SaveStoreWriteString(benchmark::State& state) {
    TempStore t;
    if (!t.ok) state.SkipWithError("no store file");
    int n = 0;
    std::string plate = "34 BUS 0000";
    time_writes(state, [&] {
        // The last digit cycles, so each write differs from the one before at the same length.
        plate.back() = static_cast<char>('0' + (++n % 10));
        t.store.set_string("plaka", plate);
    });
}
BENCHMARK(BM_SaveStoreWriteString)->Unit(benchmark::kMicrosecond);

void BM_SaveStoreReadInt(benchmark::State& state) {
    TempStore t;
    long sum = 0;
    for (auto _ : state) {
        sum += t.store.get_int("key42");
        benchmark::DoNotOptimize(sum);
    }
    // The constructor stored 42 under key42, so 1000 reads must sum to 42000.
    if (sum != 42L * static_cast<long>(state.iterations())) state.SkipWithError("wrong value read");
}
BENCHMARK(BM_SaveStoreReadInt);

void BM_SaveStoreReadString(benchmark::State& state) {
    TempStore t;
    for (auto _ : state) {
        std::string s = t.store.get_string("plaka");
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SaveStoreReadString);

void BM_SaveStoreReadMissing(benchmark::State& state) {
    TempStore t;
    for (auto _ : state) benchmark::DoNotOptimize(t.store.get_int("level21ok", -1));
}
BENCHMARK(BM_SaveStoreReadMissing);

}  // namespace
}  // namespace citybus
