/*
 * Drives Animator through frames of one fixed step each and checks what playing a state does: how
 * far root motion carries the object, how the state's time advances, and which values and
 * parameters can be read. A test makes a figure by controller name, picks a state with play() or a
 * bool, runs steps and reads the result. The walk state loops and runs on, while states such as
 * enterbus hold their end.
 */
#include "platform/animation/animator.h"

#include <gtest/gtest.h>

namespace citybus {
namespace {

constexpr float kStep = 0.02f;

class AnimatorTest : public ::testing::Test {
  protected:
    // One frame of exactly one fixed step.
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kStep);
    }
    void seconds(float s) { steps(static_cast<int>(std::lround(s / kStep))); }
    Animator& figure(const char* controller, float heading = 0) {
        SceneObject& o = engine.create_object(controller);
        o.set_rotation(euler(0, heading, 0));
        Animator& a = o.add_component<Animator>();
        a.controller = controller;
        return a;
    }
    Engine engine;
};

void expect_near(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

// Root motion is given in the figure's own axes. Walking covers 1.4 m per second, so 2.5 s give
// 3.5 m, well past one 1.1 s cycle; the bus states stop at their final offset however long they
// run on.
TEST_F(AnimatorTest, PassengerStatesCarryTheFigureInTheDirectionItFaces) {
    struct Case {
        const char* state;
        float seconds;
        Vec3 right_up_forward;
    };
    const Case cases[] = {
        {"idle", 2.0f, {0, 0, 0}},
        {"walk", 1.0f, {0, 0, 1.4f}},
        {"walk", 2.5f, {0, 0, 3.5f}},  // looping: walks on
        {"enterbus", 1.2f, {0, 0.9f, 1.0f}},
        {"enterbus", 3.0f, {0, 0.9f, 1.0f}},  // then holds inside the bus
        {"exitbus", 1.0f, {0, -0.9f, 1.2f}},
        {"exitbus", 2.0f, {0, -0.9f, 1.2f}},
    };
    for (const Case& c : cases) {
        // Facing +x (heading 90): forward is world +x, right is world -z.
        Animator& a = figure("passenger", 90);
        a.object().set_position({5, 1, 5});
        a.play(c.state);
        seconds(c.seconds);
        // Swaps the axes for heading 90: one second of walking from (5, 1, 5) ends at (6.4, 1, 5).
        Vec3 want = Vec3{5, 1, 5} + Vec3{c.right_up_forward.z, c.right_up_forward.y, -c.right_up_forward.x};
        expect_near(a.object().position(), want, c.state);
        EXPECT_EQ(a.current_state(), c.state);
        engine.destroy(a.object());
    }
}

// 150 steps are 3 s, longer than the climb. If play() restarted the current state on each call,
// the figure would not get past the first step of it.
TEST_F(AnimatorTest, RepeatingPlayOfTheCurrentStateLeavesItRunning) {
    Animator& a = figure("passenger");
    // A boarding passenger asks for "enterbus" on every fixed step; the climb must still end at 0.9 m.
    for (int i = 0; i < 150; ++i) {
        a.play("enterbus");
        steps(1);
    }
    EXPECT_NEAR(a.object().position().y, 0.9f, 1e-3f);
    EXPECT_FLOAT_EQ(a.normalized_time(), 1.0f);

    // Another state starts from its beginning.
    a.play("walk");
    EXPECT_FLOAT_EQ(a.normalized_time(), 0.0f);
    seconds(2.2f);  // two runs of the 1.1 s walk cycle
    EXPECT_NEAR(a.normalized_time(), 2.0f, 1e-3f);
}

// The held figure's normalized time reaches about 0.91 after 1 s of the 1.1 s walk, so
// applyRootMotion holds back the movement and not the state.
TEST_F(AnimatorTest, NoRootMotionWhenSwitchedOffOrNotApplied) {
    Animator& held = figure("passenger");
    held.applyRootMotion = false;
    held.play("walk");
    Animator& off = figure("passenger");
    off.play("walk");
    off.object().set_active(false);
    seconds(1);
    expect_near(held.object().position(), {0, 0, 0}, "applyRootMotion off");
    EXPECT_GT(held.normalized_time(), 0.5f);  // the state still plays
    expect_near(off.object().position(), {0, 0, 0}, "object off");
}

TEST_F(AnimatorTest, ParametersAndUnknownNames) {
    Animator& driver = figure("driver");
    EXPECT_EQ(driver.get_float("steer"), 0.0f);
    driver.set_float("steer", -0.4f);
    EXPECT_EQ(driver.get_float("steer"), -0.4f);

    Animator& girl = figure("companion");
    EXPECT_FALSE(girl.get_bool("anim2"));
    girl.set_bool("anim2", true);
    EXPECT_TRUE(girl.get_bool("anim2"));

    // Unknown names: logged once each, nothing changes, they read as false / 0.
    engine.log().clear();
    for (int i = 0; i < 3; ++i) {
        girl.set_bool("dance", true);
        girl.play("fly");
    }
    EXPECT_FALSE(girl.get_bool("dance"));
    EXPECT_EQ(girl.current_state(), "sit");
    ASSERT_EQ(engine.log().written(), 2u);
    EXPECT_EQ(engine.log().lines()[0].text, "Animator: 'companion' has no bool parameter 'dance'");
    EXPECT_EQ(engine.log().lines()[1].text, "Animator: 'companion' has no state 'fly'");

    Animator& lost = figure("nosuchfigure");
    lost.play("walk");
    EXPECT_EQ(lost.current_state(), "");
    EXPECT_TRUE(engine.log().contains("Animator: no animation set-up named 'nosuchfigure'"));
}

// The bool, not play(), picks the state here, and a single step is enough to go from sit to anim3
// and back.
TEST_F(AnimatorTest, CompanionPlaysAnAnimationWhileItsBoolHolds) {
    Animator& girl = figure("companion");
    steps(1);
    EXPECT_EQ(girl.current_state(), "sit");
    girl.set_bool("anim3", true);
    steps(1);
    EXPECT_EQ(girl.current_state(), "anim3");
    seconds(3);
    EXPECT_EQ(girl.current_state(), "anim3");  // holds its last pose while the bool stays set
    girl.set_bool("anim3", false);
    steps(1);
    EXPECT_EQ(girl.current_state(), "sit");
}

// Closing scales down from where the door stands: from 0.5, half a second leaves 0.25. Starting
// from a fully open door would give 0.5, and closing at a fixed rate of 1 per second would give 0.
TEST_F(AnimatorTest, BusDoorOpensAndClosesFromWhereItStands) {
    Animator& bus = figure("bus");
    EXPECT_EQ(bus.value("door"), 0.0f);
    bus.play("opendoor");
    seconds(0.5f);
    EXPECT_NEAR(bus.value("door"), 0.5f, 1e-3f);
    // Closing half-way through the opening starts from the half-open door.
    bus.play("closedoor");
    seconds(0.5f);
    EXPECT_NEAR(bus.value("door"), 0.25f, 1e-3f);
    seconds(1);
    EXPECT_NEAR(bus.value("door"), 0.0f, 1e-6f);
    bus.play("opendoor");
    seconds(2);
    EXPECT_NEAR(bus.value("door"), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace citybus
