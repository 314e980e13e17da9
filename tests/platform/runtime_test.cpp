/*
 * Drives an Engine frame by frame with small components and checks the order and number of the
 * callbacks, delayed calls and routine steps that result. The components write to the list behind
 * trace(), which the fixture clears before each test; other checks read counters, Refs and the
 * engine's scheduler and routine counts. frames(n) passes time in steps of 1/60 s, while fixed
 * steps of 0.02 s fall where the clock reaches them, so a frame may hold none, one or several.
 * Destroyed objects and components stay until the end of a frame, so a test runs at least one more
 * before it expects them gone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine.h"
#include "platform/scene_manager.h"
#include "test_components.h"

namespace citybus::testing {
namespace {

// Switches its own object off from OnEnable, as a panel that closes itself when it finds nothing to show.
class SelfHider : public Behaviour<SelfHider> {
public:
    static void describe(Describe<SelfHider>&) {}
    void Awake() override { trace().push_back("h.Awake"); }
    void OnEnable() override {
        trace().push_back("h.OnEnable");
        // The trace entry is pushed before this call so that OnEnable stands ahead of the
        // OnDisable that the switch-off brings about.
        object().set_active(false);
    }
    void Start() override { trace().push_back("h.Start"); }
    void OnDisable() override { trace().push_back("h.OnDisable"); }
};

// Builds a copy of its template on its first fixed step, as a spawner of passengers does.
class Spawner : public Behaviour<Spawner> {
public:
    Ref<SceneObject> prefab;
    static void describe(Describe<Spawner>& d) { d.field("prefab", &Spawner::prefab); }
    void FixedUpdate() override {
        if (!prefab) return;
        // Pushed before instantiate(), because the copy's Awake and OnEnable run inside that call
        // and must come after "spawn" in the trace.
        trace().push_back("spawn");
        Engine::current().instantiate(*prefab);
        // Clearing the Ref makes this a single spawn: the next fixed step returns at the check
        // above.
        prefab.reset();
    }
};

// Counts how many of its routines' frames have been freed.
struct FrameGuard {
    int* freed;
    // Runs when the coroutine frame that holds the guard is destroyed, whether the routine reached
    // its end or was dropped while waiting.
    ~FrameGuard() { ++*freed; }
};

class Walker : public Behaviour<Walker> {
public:
    int steps = 0;
    int freed = 0;
    int* freed_to = &freed;  // outside the component, to count frames freed after it is gone
    bool hide_on_step = false;
    static void describe(Describe<Walker>& d) { d.op("walk_on", &Walker::walk_on); }
    void walk_on() { ++steps; }
    Routine walk(float every) {
        // The guard copies the pointer when the body starts, so a test that redirects freed_to
        // must do so before it starts the routine.
        FrameGuard guard{freed_to};
        for (;;) {
            co_await wait_seconds(every);
            ++steps;
            // A coroutine can be destroyed only while suspended, so after this the body still runs
            // on to the next co_await; the routine stops there and must not come back for another
            // step.
            if (hide_on_step) object().set_active(false);
        }
    }
    Routine hide_at_once() {
        FrameGuard guard{freed_to};
        object().set_active(false);
        co_await next_frame();
        // Must not be reached: the object went off before the first wait, so steps staying 0 is
        // the proof that the routine was not resumed.
        ++steps;
    }
    Routine wait_on(std::shared_ptr<Request> request) {
        FrameGuard guard{freed_to};
        // Counts once before the wait and once after it, so steps tells a test whether the routine
        // has not started, is waiting (1) or has gone on (2).
        ++steps;
        co_await wait_for(std::move(request));
        ++steps;
    }
    Routine wait_real(float s) {
        FrameGuard guard{freed_to};
        co_await wait_real_seconds(s);
        ++steps;
    }
};

// A request the test completes by hand: setting finished makes done() true, and a routine waiting
// on it goes on in the next frame.
struct Download : Request {
    bool finished = false;
    bool done() const override { return finished; }
};

class Runtime : public ::testing::Test {
protected:
    void SetUp() override { trace().clear(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }
    Engine engine;
};

TEST_F(Runtime, LifecycleOrders) {
    struct Case {
        const char* name;
        std::function<void(Engine&)> act;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases = {
        {"created active: Awake, OnEnable now, Start before the first frame",
         [](Engine& e) {
             auto& o = e.create_object("a");
             // add_component() on an active object runs Awake and OnEnable before it returns, so
             // those two are traced under the default label "p" and Start is the first to see "a".
             o.add_component<Probe>().label = "a";
             trace().push_back("--");
             e.frame(1.0 / 60);
         },
         {"p.Awake", "p.OnEnable", "--", "a.Start"}},
        {"parent switched off and on: children follow, Awake only once",
         [](Engine& e) {
             auto& parent = e.create_object("parent");
             auto& child = e.create_object("child", &parent);
             // With the parent off, the probe does not wake when it is added, so its label is in
             // place before Awake and the entries read "c." from the start.
             parent.set_active(false);
             child.add_component<Probe>().label = "c";
             trace().push_back("on");
             parent.set_active(true);
             parent.set_active(false);
             parent.set_active(true);
         },
         {"on", "c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable"}},
        {"disabled component: Awake runs, OnEnable and Start wait for enable",
         [](Engine& e) {
             auto& o = e.create_object("a");
             // The object is off while the component is disabled, as otherwise OnEnable would
             // already have run inside add_component().
             o.set_active(false);
             auto& p = o.add_component<Probe>();
             p.set_enabled(false);
             o.set_active(true);
             // This frame must add nothing to the trace: Start waits until the component has been
             // enabled, not merely until its object is active.
             e.frame(1.0 / 60);
             trace().push_back("enable");
             p.set_enabled(true);
             e.frame(1.0 / 60);
         },
         {"p.Awake", "enable", "p.OnEnable", "p.Start"}},
        {"destroy: off at once, OnDestroy at the end of the frame",
         [](Engine& e) {
             auto& o = e.create_object("a");
             o.add_component<Probe>();
             e.frame(1.0 / 60);
             // OnDisable runs inside this call, ahead of "queued"; OnDestroy comes with the next
             // frame.
             e.destroy(o);
             trace().push_back("queued");
             e.frame(1.0 / 60);
         },
         {"p.Awake", "p.OnEnable", "p.Start", "p.OnDisable", "queued", "p.OnDestroy"}},
        {"OnEnable switches its own object off: no Start, the rest of the tree stays asleep",
         [](Engine& e) {
             auto& o = e.create_object("panel");
             o.set_active(false);
             // Added before the probe so that it wakes first. Its switch-off then has to cut short
             // the waking of the components and children after it, which is why neither "same" nor
             // "child" appears in the expected trace.
             o.add_component<SelfHider>();
             o.add_component<Probe>().label = "same";
             e.create_object("child", &o).add_component<Probe>().label = "child";
             o.set_active(true);
             trace().push_back(o.active_self() ? "on" : "off");
             e.frame(1.0 / 60);
         },
         {"h.Awake", "h.OnEnable", "h.OnDisable", "off"}},
        {"instantiated inside FixedUpdate: Start before its first FixedUpdate",
         [](Engine& e) {
             auto& tmpl = e.create_template("passenger");
             // A template's components do not wake, so the label and the flag are set before any
             // callback and reach the copy, whose Awake is already traced as "s".
             auto& p = tmpl.add_component<Probe>();
             p.label = "s";
             p.trace_frames = true;
             e.create_object("spawner").add_component<Spawner>().prefab = tmpl;
             // The copy takes no part in the step that makes it, so the trace holds one
             // FixedUpdate for two steps.
             e.frame(0.05);  // two fixed steps: the copy is made in the first
         },
         {"spawn", "s.Awake", "s.OnEnable", "s.Start", "s.FixedUpdate", "s.Update"}},
    };
    for (auto& c : cases) {
        // Each case gets an engine of its own, so objects left by one case cannot add entries to
        // the next. The spawner case also needs Engine::current() to name this engine, although
        // the fixture's engine exists as well.
        Engine e;
        trace().clear();
        c.act(e);
        // The whole trace is compared, so a surplus callback fails a case just as a missing or
        // misplaced one does.
        EXPECT_EQ(trace(), c.expected) << c.name;
    }
}

TEST_F(Runtime, RefIsNullAfterDestroyAndSlotReuse) {
    auto& o = engine.create_object("a");
    auto& p = o.add_component<Probe>();
    Ref<SceneObject> ro(o);
    Ref<Probe> rp(p);
    engine.destroy(o);
    EXPECT_TRUE(ro);  // still there until the end of the frame
    frames(1);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rp);
    // The freed slots get reused; the old handles must not see the new objects.
    auto& n = engine.create_object("b");
    // A probe is added as well as an object, so that both the object slot and the component slot
    // freed above can be taken again.
    n.add_component<Probe>();
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rp);
}

TEST_F(Runtime, DestroyDuringIterationIsSafe) {
    class Killer : public Behaviour<Killer> {
    public:
        Ref<SceneObject> victim;
        static void describe(Describe<Killer>&) {}
        void FixedUpdate() override {
            // At the end of the frame with the first fixed step the victim is gone and the Ref
            // turns null, so later steps do nothing.
            if (victim) Engine::current().destroy(*victim);
        }
    };
    auto& a = engine.create_object("a");
    auto& b = engine.create_object("b");
    a.add_component<Killer>().victim = b;  // steps before b's probe
    auto& pb = b.add_component<Probe>();
    pb.trace_frames = true;
    pb.label = "b";
    frames(3);
    // b was switched off in the first step before its own FixedUpdate ran.
    EXPECT_EQ(std::count(trace().begin(), trace().end(), "b.FixedUpdate"), 0);
    EXPECT_FALSE(engine.find_object("b"));
}

TEST_F(Runtime, DelayedCallFiresOnTheExactStep) {
    auto& o = engine.create_object("a");
    auto& p = o.add_component<Probe>();
    frames(1);
    p.ScheduleCall("tick", 0.5f);
    // The call was scheduled at 1/60 s and is due at 31/60 s. These frames bring the clock to
    // 30/60 s, one frame short.
    frames(29);
    EXPECT_EQ(p.counter, 0);
    frames(1);  // 30 frames at 1/60 s = 0.5 s
    EXPECT_EQ(p.counter, 1);
}

TEST_F(Runtime, DelayedCallsRunInDueOrderThenSchedulingOrder) {
    // Enough calls, in bursts and trickles and with many equal due times, that both the batch and
    // the trickle paths of the queue are used.
    std::vector<Probe*> probes;
    for (int i = 0; i < 40; ++i) {
        auto& p = engine.create_object("p" + std::to_string(i)).add_component<Probe>();
        p.label = std::to_string(i);
        probes.push_back(&p);
    }
    frames(1);
    // Drops the Awake, OnEnable and Start entries of the 40 probes, so that what follows in the
    // trace is the fired calls alone.
    trace().clear();
    struct Planned {
        double due;
        int seq;
        std::string label;
    };
    std::vector<Planned> planned;
    int seq = 0;
    auto plan = [&](int who, float delay) {
        // seq records the order of scheduling, which decides between calls that are due at the
        // same time.
        planned.push_back({engine.now() + delay, seq++, probes[who]->label});
        probes[who]->ScheduleCall("tick", delay);
    };
    // (i * 37) % 23 runs through 0 to 22 in mixed order, giving delays from 0 to 1.1 s, each
    // shared by 26 or 27 of the 600 calls.
    for (int i = 0; i < 600; ++i) plan(i % 40, 0.05f * static_cast<float>((i * 37) % 23));
    for (int f = 0; f < 70; ++f) {
        if (f % 3 == 0) plan((f * 7) % 40, 0.05f * static_cast<float>(f % 11));
        // A second burst while earlier calls are still queued: 100 calls on five delays from 0 to
        // 0.4 s, 20 for each.
        if (f == 20)
            for (int i = 0; i < 100; ++i) plan(i % 40, 0.1f * static_cast<float>(i % 5));
        frames(1);
    }
    // The first burst is due within 1.1 s, or 66 frames, and what the loop adds later within 0.5
    // s, so 60 more frames empty the queue.
    frames(60);
    ASSERT_EQ(engine.scheduler().size(), 0u);
    std::stable_sort(planned.begin(), planned.end(), [](const Planned& a, const Planned& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    std::vector<std::string> expected, fired;
    for (auto& p : planned) expected.push_back(p.label);
    // A trace entry reads "label.event", so the part before the dot tells which probe's call
    // fired.
    for (auto& t : trace()) fired.push_back(t.substr(0, t.find('.')));
    EXPECT_EQ(fired, expected);
}

TEST_F(Runtime, ACallScheduledByACallWaitsForTheNextFrame) {
    class Chain : public Behaviour<Chain> {
    public:
        std::vector<uint64_t> frames_seen;
        static void describe(Describe<Chain>& d) {
            d.op("first", &Chain::first).op("second", &Chain::second);
        }
        void first() {
            frames_seen.push_back(Time::frame_count());
            // A delay of 0 is due at once, yet the call must wait for the next frame; if it ran in
            // the same one, a call that kept rescheduling itself this way would never let the
            // frame end.
            ScheduleCall("second", 0);
        }
        void second() { frames_seen.push_back(Time::frame_count()); }
    };
    auto& c = engine.create_object("c").add_component<Chain>();
    c.ScheduleCall("first", 0);
    // Two frames would be enough for both calls; the third shows that neither fires again.
    frames(3);
    EXPECT_EQ(c.frames_seen, (std::vector<uint64_t>{0, 1}));
}

TEST_F(Runtime, PendingCallsSurviveSwitchOffAndDieWithTheirOwner) {
    auto& o = engine.create_object("a");
    auto& p = o.add_component<Probe>();
    p.ScheduleCall("tick", 0.1f);
    o.set_active(false);
    // Ten frames are 0.167 s, past the 0.1 s delay: unlike a routine, a delayed call still fires
    // while its object is off.
    frames(10);
    EXPECT_EQ(p.counter, 1);

    Ref<Probe> ref(p);
    o.set_active(true);
    p.ScheduleCall("tick", 0.1f);
    engine.destroy(o);
    frames(10);
    EXPECT_FALSE(ref);
    // The probe no longer exists here, so its counter cannot be read. The ticks are counted in the
    // trace instead, and the one found is from the first half of the test.
    EXPECT_EQ(std::count_if(trace().begin(), trace().end(), [](auto& s) { return s.find(".tick") != s.npos; }), 1);
}

TEST_F(Runtime, CancelByNameVersusCancelAll) {
    auto& p = engine.create_object("a").add_component<Probe>();
    p.ScheduleCall("tick", 0.1f);
    p.ScheduleCall("tick", 0.2f);  // a second pending call of the same name
    p.ScheduleCall("again", 0.1f);
    p.CancelCalls("tick");
    frames(10);
    EXPECT_EQ(p.counter, 1);  // only "again" ran
    // "again" has run and is pending once more, so it would go on counting during the next 2 s if
    // CancelAllCalls() left it in the queue.
    EXPECT_TRUE(p.IsCallPending("again"));
    p.CancelAllCalls();
    frames(120);
    EXPECT_EQ(p.counter, 1);
}

TEST_F(Runtime, TimeScaleSlowsDelaysAndFixedStepsTenfold) {
    auto& p = engine.create_object("a").add_component<Probe>();
    frames(1);
    uint64_t steps0 = engine.time().fixed_step_count;
    p.ScheduleCall("tick", 1.0f);
    Time::set_time_scale(0.1f);
    // At a time scale of 0.1 these 540 frames are 9 s real but 0.9 s scaled, so the call due after
    // 1 s must still wait. The same 0.9 s holds 45 fixed steps of 0.02 s, give or take one for the
    // part of a step left over.
    frames(60 * 9);
    EXPECT_EQ(p.counter, 0);
    EXPECT_NEAR(double(engine.time().fixed_step_count - steps0), 45.0, 1.0);  // 9 s real = 0.9 s scaled
    // 60 frames reach the due time of 1 s scaled; one more allows for rounding in the summed frame
    // times.
    frames(60 + 1);
    EXPECT_EQ(p.counter, 1);
}

TEST_F(Runtime, FrameDeltaIsCapped) {
    // A 5 s frame would need 250 fixed steps. Capped at 1/3 s it holds 16 whole steps of 0.02 s,
    // with two thirds of a step left over.
    engine.frame(5.0);
    EXPECT_NEAR(engine.time().time, 1.0 / 3.0, 1e-6);
    EXPECT_EQ(engine.time().fixed_step_count, 16u);
}

TEST_F(Runtime, TemplateCopiesPointAtTheirOwnParts) {
    auto& tmpl = engine.create_template("stop");
    auto& sensor = engine.create_object("sensor", &tmpl);
    auto& outside = engine.create_object("outside");
    auto& p = tmpl.add_component<Probe>();
    auto& sp = sensor.add_component<Probe>();
    // The references cover an object, a component and a list of objects. Those to parts of the
    // template must lead to the matching parts in the copy, while the one to "outside" has no
    // counterpart there and is kept.
    p.other = sensor;
    p.buddy = sp;
    p.items = {Ref<SceneObject>(sensor), Ref<SceneObject>(outside)};
    EXPECT_TRUE(trace().empty());  // templates never wake

    auto& copy = engine.instantiate(tmpl, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    auto* cp = copy.get_component<Probe>();
    ASSERT_NE(cp, nullptr);
    SceneObject* csensor = copy.find_child("sensor");
    ASSERT_NE(csensor, nullptr);
    EXPECT_EQ(cp->other.get(), csensor);
    EXPECT_EQ(cp->buddy.get(), csensor->get_component<Probe>());
    EXPECT_EQ(cp->items[0].get(), csensor);
    EXPECT_EQ(cp->items[1].get(), &outside);  // outside references stay
    EXPECT_EQ(copy.position(), Vec3(5, 0, 0));
    EXPECT_TRUE(copy.active_in_hierarchy());
    EXPECT_FALSE(tmpl.active_in_hierarchy());
    EXPECT_EQ(engine.find_all<Probe>().size(), 2u);  // the copy's two, not the template's
}

TEST_F(Runtime, RoutinesWaitAndStopWithTheirObject) {
    auto& o = engine.create_object("w");
    auto& w = o.add_component<Walker>();
    w.start_routine(w.walk(1.0f));
    frames(60 * 3 + 1);
    EXPECT_EQ(w.steps, 3);
    o.set_active(false);
    frames(120);
    // Switching the object back on must not revive the routine: two more seconds pass without a
    // step, and the engine holds no routine any more.
    o.set_active(true);
    frames(120);
    EXPECT_EQ(w.steps, 3);
    EXPECT_EQ(engine.routine_count(), 0u);
}

TEST_F(Runtime, RoutinesWaitForRequestsAndForScaledOrRealSeconds) {
    auto download = std::make_shared<Download>();
    auto& a = engine.create_object("a").add_component<Walker>();
    a.start_routine(a.wait_on(download));
    EXPECT_EQ(a.steps, 1);  // runs to its first wait at once
    frames(30);
    EXPECT_EQ(a.steps, 1);
    download->finished = true;
    frames(1);
    EXPECT_EQ(a.steps, 2);
    EXPECT_EQ(a.freed, 1);

    auto& scaled = engine.create_object("b").add_component<Walker>();
    auto& real = engine.create_object("c").add_component<Walker>();
    Time::set_time_scale(0.1f);
    scaled.start_routine(scaled.walk(1.0f));
    real.start_routine(real.wait_real(1.0f));
    frames(61);
    EXPECT_EQ(real.steps, 1);
    EXPECT_EQ(scaled.steps, 0);
    // Together with the 61 frames before, this makes 591 frames, 9.85 s real or 0.985 s scaled,
    // just short of the 1 s wait. The 20 frames after it reach 1.018 s.
    frames(60 * 9 - 10);
    EXPECT_EQ(scaled.steps, 0);
    frames(20);
    EXPECT_EQ(scaled.steps, 1);
}

TEST_F(Runtime, DestroyDropsPendingCallsAndRoutinesOfTheWholeTree) {
    auto& bus = engine.create_object("bus");
    auto& door = engine.create_object("door", &bus);
    auto& w = door.add_component<Walker>();
    int freed = 0;
    // The walker is destroyed before the count is read, so the guard has to write to a variable
    // that outlives it.
    w.freed_to = &freed;
    Ref<Walker> ref(w);
    w.start_routine(w.walk(0.1f));
    w.ScheduleCall("walk_on", 0.5f);
    // Seven frames are 0.117 s: the routine has stepped once and waits again, while the call due
    // at 0.5 s is still queued, so the destroy meets one of each.
    frames(7);
    EXPECT_EQ(w.steps, 1);
    // Destroying the parent has to reach the routine and the call that belong to a component on
    // its child.
    engine.destroy(bus);
    frames(60);
    EXPECT_FALSE(ref);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(engine.routine_count(), 0u);
    EXPECT_EQ(engine.scheduler().size(), 0u);
    EXPECT_EQ(engine.find_object("door", true), nullptr);
}

TEST_F(Runtime, AComponentDestroyedAloneTakesItsCallsAndRoutinesWithIt) {
    auto& o = engine.create_object("stop");
    auto& keep = o.add_component<Probe>();
    keep.label = "keep";
    auto& w = o.add_component<Walker>();
    int freed = 0;
    w.freed_to = &freed;
    Ref<Walker> ref(w);
    w.start_routine(w.walk(0.1f));
    w.ScheduleCall("walk_on", 0.5f);
    keep.ScheduleCall("tick", 0.5f);
    frames(7);
    ASSERT_EQ(w.steps, 1);
    engine.destroy(w);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    // Lookups on the object skip the component as soon as it is marked for destruction, although
    // the Ref above still reaches it.
    EXPECT_EQ(o.get_component<Walker>(), nullptr);
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(engine.routine_count(), 0u);
    // Well past 0.5 s, so the other component's call has fired, and the removed one's would have
    // too had it stayed queued.
    frames(60);
    EXPECT_EQ(engine.scheduler().size(), 0u);
    EXPECT_EQ(keep.counter, 1);  // the object and its other component carry on
    EXPECT_TRUE(keep.live());
    EXPECT_EQ(o.components().size(), 1u);
}

TEST_F(Runtime, ARoutineThatSwitchesItsOwnObjectOffStopsThere) {
    auto& a = engine.create_object("a");
    auto& w = a.add_component<Walker>();
    w.hide_on_step = true;
    w.start_routine(w.walk(0.1f));
    // Over 1 s a routine with a wait of 0.1 s would step several times if it survived the
    // switch-off.
    frames(60);
    EXPECT_EQ(w.steps, 1);
    EXPECT_FALSE(a.active_self());
    EXPECT_EQ(w.freed, 1);
    EXPECT_EQ(engine.routine_count(), 0u);

    // The same before its first wait: it must not go on while its object is off.
    auto& b = engine.create_object("b");
    auto& h = b.add_component<Walker>();
    h.start_routine(h.hide_at_once());
    frames(5);
    EXPECT_EQ(h.steps, 0);
    EXPECT_EQ(h.freed, 1);
    EXPECT_EQ(engine.routine_count(), 0u);
}

TEST_F(Runtime, LookUpsByTypeAndTag) {
    auto& a = engine.create_object("a");
    a.set_tag("Finish");
    a.add_component<Probe>().label = "first";
    auto& b = engine.create_object("b");
    b.add_component<Probe>().label = "second";
    a.set_active(false);
    EXPECT_EQ(engine.find<Probe>()->label, "second");
    EXPECT_EQ(engine.find_with_tag("Finish"), nullptr);
    a.set_active(true);
    // "first" was created before "second" and is found first again: switching an object off and on
    // does not change its place in the search order.
    EXPECT_EQ(engine.find<Probe>()->label, "first");
    EXPECT_EQ(engine.find_with_tag("Finish"), &a);
}

TEST_F(Runtime, WorldPoseFollowsParents) {
    auto& parent = engine.create_object("bus");
    auto& child = engine.create_object("door", &parent);
    child.set_local_position({1, 0, 2});
    // A turn of 90 degrees about y carries local +z to world +x and local +x to world -z, so the
    // child's (1, 0, 2) becomes (2, 0, -1) and, with the parent at x = 10, ends at (12, 0, -1).
    parent.set_pose({10, 0, 0}, euler(0, 90, 0));
    Vec3 p = child.position();
    EXPECT_NEAR(p.x, 12, 1e-4);
    EXPECT_NEAR(p.z, -1, 1e-4);
    EXPECT_NEAR(parent.euler_angles().y, 90, 1e-3);
    // Leaving the parent keeps the world pose, so the local position must be rewritten from (1, 0,
    // 2) to the world one.
    child.set_parent(nullptr);
    EXPECT_NEAR(child.position().x, 12, 1e-4);
}

// What physics follows: which writes change whose pose version, and which objects are listed as moved.
TEST_F(Runtime, PoseVersionsAndTheListOfObjectsMovedByCode) {
    auto& bus = engine.create_object("bus");
    auto& door = engine.create_object("door", &bus);
    auto& leaf = engine.create_object("leaf", &door);
    auto& stop = engine.create_object("stop");
    engine.track_moved_objects();
    std::vector<SceneObject*> moved;
    // Takes whatever was listed so far, so that the first case starts from an empty list.
    engine.take_moved_objects(moved);
    EXPECT_TRUE(moved.empty());

    struct Versions {
        uint32_t bus, door, leaf, stop;
    };
    auto read = [&] {
        return Versions{bus.pose_version(), door.pose_version(), leaf.pose_version(), stop.pose_version()};
    };
    struct Case {
        const char* write;
        std::function<void()> act;
        bool bus, door, leaf, stop;  // whose version changes
        std::vector<SceneObject*> listed;
    };
    // The cases share the four objects and build on each other, so their order matters: once door
    // hangs under stop, moving stop changes door and leaf, and bus no longer affects them. A move
    // changes the versions of the whole subtree but lists just the object that was written.
    const Case cases[] = {
        {"parent moved by code",
         [&] {
             bus.set_position({1, 0, 0});
         },
         true,
         true,
         true,
         false,
         {&bus}},
        {"child turned by code",
         [&] { door.set_local_rotation(euler(0, 30, 0)); },
         false,
         true,
         true,
         false,
         {&door}},
        {"parent moved by the simulation",
         [&] {
             // The simulation already knows this pose, so the bus keeps its version and is not
             // listed. Its children were carried along, and their versions do change.
             bus.set_pose_from_simulation({2, 0, 0}, Quat(1, 0, 0, 0));
         },
         false,
         true,
         true,
         false,
         {}},
        {"parent scaled", [&] { bus.set_local_scale(Vec3(2)); }, true, true, true, false, {&bus}},
        {"child moved under another parent",
         [&] { door.set_parent(&stop); },
         false,
         true,
         true,
         false,
         {&door}},
        {"new parent moved",
         [&] {
             stop.set_position({0, 0, 5});
         },
         false,
         true,
         true,
         true,
         {&stop}},
        {"written twice",
         [&] {
             leaf.set_local_position({0, 1, 0});
             // The second write must not list the leaf again.
             leaf.set_local_position({0, 2, 0});
         },
         false,
         false,
         true,
         false,
         {&leaf}},
    };
    for (const Case& c : cases) {
        Versions before = read();
        c.act();
        Versions after = read();
        // Compares whether a version changed, not by how much, so an operation may raise it more
        // than once.
        EXPECT_EQ(before.bus != after.bus, c.bus) << c.write;
        EXPECT_EQ(before.door != after.door, c.door) << c.write;
        EXPECT_EQ(before.leaf != after.leaf, c.leaf) << c.write;
        EXPECT_EQ(before.stop != after.stop, c.stop) << c.write;
        engine.take_moved_objects(moved);
        EXPECT_EQ(moved, c.listed) << c.write;
    }
    // A listed object destroyed before the take is left out.
    leaf.set_local_position({0, 3, 0});
    engine.destroy(leaf);
    // The leaf is freed at the end of this frame; a pointer to it left in the list would dangle.
    engine.frame(0.02);
    engine.take_moved_objects(moved);
    EXPECT_TRUE(moved.empty());
}

TEST_F(Runtime, ScenesLoadOverSeveralFramesAndKeepSurvivors) {
    int built = 0;
    // A coroutine lambda reads its captures from the lambda object, not from its own frame, so the
    // registered function has to outlive the build that it starts.
    engine.scenes().register_scene("Two", [&built]() -> BuildSteps {
        for (int i = 0; i < 4; ++i) {
            Engine::current().create_object("part" + std::to_string(i)).add_component<Probe>().label = "s";
            ++built;
            // Hands the progress to the loader and pauses the build, which spreads the four parts
            // over several frames.
            co_yield (i + 1) / 4.0f;
        }
    });
    auto& keeper = engine.create_object("keeper");
    engine.dont_destroy_on_load(keeper);
    engine.create_object("goes");
    auto load = engine.scenes().load_async("Two");
    ASSERT_TRUE(load);
    std::vector<float> seen;
    while (!load->done()) {
        frames(1);
        seen.push_back(load->progress());
    }
    EXPECT_GE(seen.size(), 4u);
    // The builder's last yield is 1.0, but the load reports 0.9 until it is done; the final tenth
    // comes with the last frame.
    EXPECT_FLOAT_EQ(seen[seen.size() - 2], 0.9f);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(built, 4);
    EXPECT_NE(engine.find_object("keeper"), nullptr);
    EXPECT_EQ(engine.find_object("goes"), nullptr);
    // Four probes, one for each part built; the keeper carries none.
    EXPECT_EQ(engine.find_all<Probe>().size(), 4u);
    EXPECT_EQ(engine.scenes().load_async("Nowhere"), nullptr);
    EXPECT_TRUE(engine.log().contains("Nowhere"));
}

TEST_F(Runtime, FieldTableReadsAndWrites) {
    auto& p = engine.create_object("a").add_component<Probe>();
    const TypeInfo& t = p.type();
    EXPECT_EQ(t.name, "Probe");
    EXPECT_EQ(TypeRegistry::find("Probe"), &t);
    const FieldInfo* f = t.find_field("speed");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->set(p, 0, Value(2.5f)));
    EXPECT_EQ(p.speed, 2.5f);
    EXPECT_FALSE(t.find_field("label")->set(p, 0, Value(3)));  // wrong kind is refused
    p.numbers = {4, 5};
    // The second argument picks the element of a list field, here the 5 at index 1; the
    // single-value field above is written with 0.
    EXPECT_EQ(std::get<int>(t.find_field("numbers")->get(p, 1)), 5);
    EXPECT_TRUE(p.call("tick"));
    EXPECT_EQ(p.counter, 1);
}

}  // namespace
}  // namespace citybus::testing
