#include <gtest/gtest.h>

#include "bus_bench.h"

namespace citybus::testing {
namespace {

struct DoorBench : BusBench {
    DoorBench() : parts(fit_doors(engine, bus, 4)) {}
    DoorOpen& door() { return *parts.door; }
    BusDoors parts;
};

// One fixed step per frame, so "the next step" is the next frame.
void step(DoorBench& w, int n = 1) {
    for (int i = 0; i < n; ++i) w.engine.frame(0.02);
}

TEST(BusDoors, RequestsActOnTheNextStepOnly) {
    struct Case {
        bool open, close;
        const char* state;  // the door animation after the step
        bool open_sound, close_sound;
    } cases[] = {{true, false, "opendoor", true, false},
                 {false, true, "closedoor", false, true},
                 {true, true, "closedoor", true, true}};  // opened, then closed, in the same step
    for (const Case& c : cases) {
        DoorBench w;
        step(w, 3);
        DoorOpen& door = w.door();
        Animator& anim = *door.busanimator;
        std::string before = anim.current_state();
        door.open = c.open;
        door.close = c.close;
        EXPECT_EQ(anim.current_state(), before);
        EXPECT_FALSE(door.opensound->is_playing());
        step(w);
        EXPECT_FALSE(door.open);
        EXPECT_FALSE(door.close);
        EXPECT_EQ(anim.current_state(), c.state);
        EXPECT_EQ(door.opensound->is_playing(), c.open_sound);
        EXPECT_EQ(door.closesound->is_playing(), c.close_sound);
        // Played once: the sound runs on from its start instead of starting again every step.
        float t = c.open_sound ? door.opensound->time() : door.closesound->time();
        step(w, 10);
        float later = c.open_sound ? door.opensound->time() : door.closesound->time();
        EXPECT_NEAR(later - t, 0.2f, 0.03f);
    }
}

TEST(BusDoors, DipsAreRelativeAndRestoreHalfASecondAfterTheLast) {
    DoorBench w;
    step(w, 2);
    DoorOpen& door = w.door();
    EXPECT_FLOAT_EQ(door.susp1, 0.3f);
    EXPECT_FLOAT_EQ(door.susp2, 0.3f);
    float left = w.bus.wheels[0]->suspensionDistance;
    door.binmeanimac();
    EXPECT_NEAR(w.bus.wheels[1]->suspensionDistance, 0.2f, 1e-6);
    EXPECT_NEAR(w.bus.wheels[3]->suspensionDistance, 0.2f, 1e-6);
    step(w, 10);  // 0.2 s: a second dip goes 0.2 deep
    ASSERT_TRUE(door.call("binmeanimac"));
    EXPECT_NEAR(w.bus.wheels[1]->suspensionDistance, 0.1f, 1e-6);
    step(w, 16);  // 0.5 s after the first: back to the stored values
    EXPECT_FLOAT_EQ(w.bus.wheels[1]->suspensionDistance, 0.3f);
    EXPECT_FLOAT_EQ(w.bus.wheels[3]->suspensionDistance, 0.3f);
    step(w, 10);  // and still there 0.5 s after the last
    EXPECT_FLOAT_EQ(w.bus.wheels[1]->suspensionDistance, 0.3f);
    EXPECT_FLOAT_EQ(w.bus.wheels[3]->suspensionDistance, 0.3f);
    EXPECT_FLOAT_EQ(w.bus.wheels[0]->suspensionDistance, left);  // the left side never dips
    // The physical dip: the right side of the bus sinks while its wheels are short.
    step(w, 50);
    float right = w.bus.wheels[1]->object().position().y, left_side = w.bus.wheels[0]->object().position().y;
    door.binmeanimac();
    step(w, 15);
    EXPECT_LT(w.bus.wheels[1]->object().position().y, right - 0.03f);
    EXPECT_NEAR(w.bus.wheels[0]->object().position().y, left_side, 0.03f);
}

TEST(BusDoors, DriverSteersWithTheBusEveryStepAlsoAtAStop) {
    DoorBench w;
    step(w, 2);
    Animator& anim = *w.parts.driver->get_component<Animator>();
    w.bus.controller->drive({0, 0, 1, 0});
    bool moved = false;
    for (int i = 0; i < 40; ++i) {
        if (i == 20) w.bus.body->constraints = RigidbodyConstraints::FreezePosition;
        step(w);
        EXPECT_FLOAT_EQ(anim.get_float("steer"), w.bus.controller->steerInput) << i;
        moved |= anim.get_float("steer") > 0.5f;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(w.bus.root->get_component<Driver>()->carcode.get(), w.bus.controller);
}

}  // namespace
}  // namespace citybus::testing
