/*
 * Runs passenger and companion figures in small hand-built scenes and compares their state with
 * the expected schedule. Each test creates its own Engine, sets components and links before the
 * first frame, then advances in fixed steps. The short tests look at the result after a frame or a
 * second, while the timed ones read the engine clock to find when a change shows.
 */
#include <gtest/gtest.h>

#include "missions/girlsitanim.h"
#include "missions/npc.h"
#include "missions/npcexit.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_names.h"

namespace citybus::testing {
namespace {

// Fifty frames make one second, so marks such as 0.2 s, 1 s and 6 s fall on whole frames.
constexpr double kStep = 0.02;

float heading(const SceneObject& o) { return o.euler_angles().y; }

// The winning flag stays set and the losing ones are cleared. With walk and enter both set, the
// state is "walk" and enter reads false afterwards, so that request is dropped and not kept for
// later.
TEST(Passengers, FirstSetFlagWinsInTheOrderWalkIdleEnter) {
    struct Case {
        bool yuru, idle, enter;
        const char* state;
        bool yuru_after, idle_after, enter_after;
    } cases[] = {
        {true, true, false, "walk", true, false, false}, {false, true, true, "idle", false, true, false},
        {true, false, true, "walk", true, false, false}, {false, false, true, "enterbus", false, false, true},
        {true, true, true, "walk", true, false, false},
    };
    for (const Case& c : cases) {
        // A fresh engine per row keeps flags and animator state from leaking into the next case.
        Engine e;
        SceneObject& p = e.create_object("passenger");
        p.add_component<Animator>().controller = "passenger";
        auto& n = p.add_component<npc>();
        n.yuru = c.yuru;
        n.idle = c.idle;
        n.enter = c.enter;
        e.frame(kStep);
        EXPECT_EQ(p.get_component<Animator>()->current_state(), c.state);
        EXPECT_EQ(n.yuru, c.yuru_after);
        EXPECT_EQ(n.idle, c.idle_after);
        EXPECT_EQ(n.enter, c.enter_after);
    }
}

TEST(Passengers, WalkerTurnsToTheDoorAboutItsVerticalAxisOnly) {
    Engine e;
    SceneObject& door = e.create_object("door");
    // The passenger is given no reference to the door, so this tag is the only link the test
    // provides.
    door.set_tag("frontdoor");
    door.set_position({10, 3, 0});  // to the passenger's right, higher up
    SceneObject& p = e.create_object("passenger");
    p.add_component<Animator>().controller = "passenger";
    p.add_component<npc>().yuru = true;
    e.frame(kStep);
    EXPECT_NEAR(heading(p), 90, 1e-3);
    EXPECT_NEAR(p.euler_angles().x, 0, 1e-3);
    // Fifty more frames are one second, so x = 1.4 means about 1.4 m/s. The 0.05 m tolerance is
    // wider than the 0.028 m covered in one frame.
    for (int i = 0; i < 50; ++i) e.frame(kStep);
    EXPECT_NEAR(p.position().x, 1.4f, 0.05f);  // carried by the walk's own motion
    EXPECT_NEAR(p.position().y, 0, 1e-4);
}

// Leaves facing the world's forward direction, faces the rear-look point from 0.2 s, walks from 1 s
// and is gone at 6 s.
TEST(Passengers, LeavingPassengerTimeline) {
    Engine e;
    SceneObject& look = e.create_object("rearlook");
    look.set_tag("rearlook");
    look.set_position({-20, 0, 5});
    SceneObject& tmpl = e.create_template("leaving");
    tmpl.add_component<Animator>().controller = "passenger";
    tmpl.add_component<npcexit>();
    e.frame(kStep);
    // Held through a Ref because the passenger is destroyed during the test and the Ref then tests
    // false.
    Ref<SceneObject> p = e.instantiate(tmpl, {0, 0.9f, 0}, Quat(1, 0, 0, 0));
    e.frame(kStep);  // it starts in this frame's step
    double t0 = e.time().time;
    EXPECT_EQ(p->get_component<npcexit>()->rearlook.get(), &look);
    EXPECT_EQ(p->get_component<Animator>()->current_state(), "exitbus");
    EXPECT_NEAR(heading(*p), 0, 1e-3);
    // Only moves forward, so marks must be given in rising order. The 1e-9 absorbs rounding in the
    // summed steps, which could otherwise cost an extra frame.
    auto run_to = [&](double t) {
        while (e.time().time < t0 + t - 1e-9) e.frame(kStep);
    };
    // One frame before the 0.2 s mark; 0.98 and 5.98 bracket their marks in the same way.
    run_to(0.18);
    EXPECT_NEAR(heading(*p), 0, 1e-3);
    run_to(0.2);
    Vec3 to = look.position() - p->position();
    to.y = 0;
    // A dot product above 0.9999 means within about 0.8 degrees.
    EXPECT_GT(glm::dot(p->forward(), glm::normalize(to)), 0.9999f);  // turned towards the look point
    EXPECT_NEAR(p->forward().y, 0, 1e-5);
    run_to(0.98);
    EXPECT_EQ(p->get_component<Animator>()->current_state(), "exitbus");
    run_to(1.0);
    EXPECT_EQ(p->get_component<Animator>()->current_state(), "walk");
    run_to(5.98);
    ASSERT_TRUE(p);
    run_to(6.0 + kStep);
    EXPECT_FALSE(p);
}

// Both cycles first fire at 10 s, so they coincide at 10 s and 70 s. The 105 s run includes the
// voice at 100 s and ends before an animation would be due at 110 s.
TEST(Passengers, CompanionAnimatesEvery20sAndSpeaksEvery30s) {
    register_game_clips();
    Engine e;
    e.create_object("listener").add_component<AudioListener>();
    SceneObject& girl = e.create_object("girl");
    auto& anim = girl.add_component<Animator>();
    anim.controller = "companion";
    auto& voice = girl.add_component<AudioSource>();
    auto& g = girl.add_component<girlsitanim>();
    g.girlanimator = anim;
    g.sesler = {"voice1", "voice2"};
    g.sescalici = voice;

    std::vector<double> spoke, anim_on, anim_off;
    std::vector<std::string> clips;
    bool was_speaking = false, was_on = false;
    for (int i = 0; i < 5250; ++i) {  // 105 s
        e.frame(kStep);
        double t = e.time().time;
        bool speaking = voice.is_playing();
        // Counts only the change from silent to speaking, so a clip lasting many frames is
        // recorded once.
        if (speaking && !was_speaking) {
            spoke.push_back(t);
            clips.push_back(voice.clip);
        }
        was_speaking = speaking;
        // Adds the three flags as 0 or 1; a sum of 2 would mean two animations requested at once.
        int on = anim.get_bool("anim1") + anim.get_bool("anim2") + anim.get_bool("anim3");
        ASSERT_LE(on, 1) << t;
        if (on && !was_on) anim_on.push_back(t);
        if (!on && was_on) anim_off.push_back(t);
        was_on = on;
    }
    std::vector<double> voices = {10, 40, 70, 100}, anims = {10, 30, 50, 70, 90};
    ASSERT_EQ(spoke.size(), voices.size());
    for (size_t i = 0; i < voices.size(); ++i) EXPECT_NEAR(spoke[i], voices[i], kStep + 1e-6) << i;
    for (auto& c : clips) EXPECT_TRUE(c == "voice1" || c == "voice2") << c;
    ASSERT_EQ(anim_on.size(), anims.size());
    ASSERT_EQ(anim_off.size(), anims.size());
    for (size_t i = 0; i < anims.size(); ++i) {
        EXPECT_NEAR(anim_on[i], anims[i], kStep + 1e-6) << i;
        EXPECT_NEAR(anim_off[i] - anim_on[i], 3, kStep + 1e-6) << i;
    }
    EXPECT_TRUE(g.animsec >= 0 && g.animsec <= 2);
}

}  // namespace
}  // namespace citybus::testing
