/*
 * Gives tests a component whose lifecycle hooks append strings such as "p.Awake" to one list, so a
 * test can compare the order of calls across objects. The per-frame hooks write only when asked
 * to. Nothing here empties the list, so entries stay until a test clears them.
 */
#pragma once
// Small components for runtime tests: they record their hooks into a shared trace.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace citybus::testing {

// The static sits inside an inline function, so every source file that includes this header shares
// the same list.
inline std::vector<std::string>& trace() {
    static std::vector<std::string> t;
    return t;
}

class Probe : public Behaviour<Probe> {
public:
    std::string label = "p";
    int counter = 0;
    float speed = 0;
    bool flag = false;
    Ref<SceneObject> other;
    Ref<Probe> buddy;
    std::vector<Ref<SceneObject>> items;
    std::vector<int> numbers;
    bool trace_frames = false;

    static void describe(Describe<Probe>& d) {
        d.field("label", &Probe::label)
            .field("counter", &Probe::counter)
            .field("speed", &Probe::speed)
            .field("flag", &Probe::flag)
            .field("other", &Probe::other)
            .field("buddy", &Probe::buddy)
            .field("items", &Probe::items)
            .field("numbers", &Probe::numbers)
            .op("tick", &Probe::tick)
            .op("again", &Probe::again);
    }
    // With the default label, a call at fixed step 3 records "p.tick@3".
    void tick() {
        ++counter;
        trace().push_back(label + ".tick@" + std::to_string(engine().time().fixed_step_count));
    }
    // Schedules itself anew on each run, by the name describe() gives it; it leaves no trace
    // entry, only a higher counter.
    void again() {
        ++counter;
        ScheduleCall("again", 1.0f);
    }
    void Awake() override { trace().push_back(label + ".Awake"); }
    void OnEnable() override { trace().push_back(label + ".OnEnable"); }
    void Start() override { trace().push_back(label + ".Start"); }
    void Update() override {
        if (trace_frames) trace().push_back(label + ".Update");
    }
    void FixedUpdate() override {
        if (trace_frames) trace().push_back(label + ".FixedUpdate");
    }
    void OnDisable() override { trace().push_back(label + ".OnDisable"); }
    void OnDestroy() override { trace().push_back(label + ".OnDestroy"); }
};

}  // namespace citybus::testing
