// The runtime's per-frame costs: the level manager switching a layout off and on, and delayed calls.

#include <benchmark/benchmark.h>

#include "platform/engine.h"

namespace citybus {
namespace {

// Stand-ins for a layout's parts: a prop that counts its switches, one that moves every frame and
// one that steps with physics.
class LayoutProp : public Behaviour<LayoutProp> {
  public:
    int switches = 0;
    static void describe(Describe<LayoutProp>&) {}
    void OnEnable() override { ++switches; }
    void OnDisable() override { ++switches; }
};

class LayoutSpinner : public Behaviour<LayoutSpinner> {
  public:
    float angle = 0;
    static void describe(Describe<LayoutSpinner>&) {}
    void OnEnable() override { angle = 0; }
    void Update() override { angle += 1; }
};

class LayoutStepper : public Behaviour<LayoutStepper> {
  public:
    int steps = 0;
    static void describe(Describe<LayoutStepper>&) {}
    void OnDisable() override { steps = 0; }
    void FixedUpdate() override { ++steps; }
};

class CallTarget : public Behaviour<CallTarget> {
  public:
    int fired = 0;
    static void describe(Describe<CallTarget>& d) { d.op("fire", &CallTarget::fire); }
    void fire() { ++fired; }
};

// A 500-object layout: a root, 20 groups, 479 props, each prop with the three components above.
void BM_LayoutSwitchOffAndOn(benchmark::State& state) {
    Engine engine;
    SceneObject& layout = engine.create_object("level1");
    std::vector<SceneObject*> groups;
    for (int g = 0; g < 20; ++g)
        groups.push_back(&engine.create_object("group" + std::to_string(g), &layout));
    std::vector<LayoutProp*> props;
    for (int i = 0; i < 479; ++i) {
        SceneObject& o = engine.create_object("prop" + std::to_string(i), groups[i % groups.size()]);
        props.push_back(&o.add_component<LayoutProp>());
        o.add_component<LayoutSpinner>();
        o.add_component<LayoutStepper>();
    }
    engine.frame(1.0 / 60);
    if (engine.objects().size() != 500) state.SkipWithError("layout is not 500 objects");
    int before = props[0]->switches;
    for (auto _ : state) {
        layout.set_active(false);
        layout.set_active(true);
        benchmark::ClobberMemory();
    }
    if (props[0]->switches - before != 2 * static_cast<int>(state.iterations()))
        state.SkipWithError("a prop missed its OnDisable/OnEnable");
    state.counters["objects"] = 500;
}
BENCHMARK(BM_LayoutSwitchOffAndOn)->Unit(benchmark::kMicrosecond);

// 100 000 delayed calls on 1000 components, due over one second, then the frames that fire them.
void BM_ScheduleAndRunDelayedCalls(benchmark::State& state) {
    constexpr int kComponents = 1000;
    constexpr int kCallsEach = 100;
    Engine engine;
    std::vector<CallTarget*> targets;
    for (int i = 0; i < kComponents; ++i)
        targets.push_back(&engine.create_object("t" + std::to_string(i)).add_component<CallTarget>());
    engine.frame(1.0 / 60);
    for (auto _ : state) {
        for (int k = 0; k < kCallsEach; ++k)
            for (int i = 0; i < kComponents; ++i)
                targets[i]->ScheduleCall("fire", 0.01f * static_cast<float>((k * 7 + i) % 100 + 1));
        for (int f = 0; f < 62; ++f) engine.frame(1.0 / 60);
        if (engine.scheduler().size() != 0) state.SkipWithError("calls left pending");
    }
    long fired = 0;
    for (auto* t : targets) fired += t->fired;
    if (fired != static_cast<long>(kComponents) * kCallsEach * static_cast<long>(state.iterations()))
        state.SkipWithError("not every call fired");
    state.counters["calls"] = kComponents * kCallsEach;
}
BENCHMARK(BM_ScheduleAndRunDelayedCalls)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace citybus
