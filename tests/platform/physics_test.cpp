/*
 * Checks the physics world through the scene objects that use it: falling and resting, sleep,
 * constraints, triggers, raycasts, mesh ground and the coming and going of bodies and colliders.
 * Time moves only through engine.frame, and a frame of 0.02 s is taken as one fixed step, so
 * results and event numbers can be given per step. Trigger events go to one static list shared by
 * all engines; the fixture clears it before each test, and tests that build an engine per case
 * clear it again themselves. Changes made by code are expected to reach the world at the next step
 * unless a test says otherwise.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixtures.h"
#include "platform/physics/mesh_collider.h"
#include "platform/scene_manager.h"
#include "test_components.h"

namespace citybus::testing {
namespace {

class Physics : public ::testing::Test {
protected:
    // The event list is static and outlives the engine, so lines from the test before would
    // otherwise be read as this one's.
    void SetUp() override { TriggerLog::lines().clear(); }
    // One frame of exactly one fixed step.
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.02);
    }
    uint64_t step_no() const { return engine.time().fixed_step_count; }
    // The suffix that TriggerLog puts on its lines, for building expected events.
    std::string at(uint64_t step) const { return "@" + std::to_string(step); }
    std::vector<std::string>& events() { return TriggerLog::lines(); }
    Engine engine;
};

// Angle between two rotations in degrees. The dot product is the cosine of half the angle: a 90
// degree turn gives 0.707, acos gives 45, doubled 90. abs() is needed because q and -q are the
// same rotation, and min() keeps rounding above 1 from making acos return NaN.
float turned_degrees(const Quat& a, const Quat& b) {
    float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2 * std::acos(std::min(1.0f, d)));
}

TEST_F(Physics, BodiesFallAndRestOnTheirColliders) {
    make_ground(engine);
    SceneObject& box = make_box_body(engine, "box", {0, 5, 0});
    // A body whose only collider hangs 1 m below its origin rests on that collider.
    SceneObject& root = engine.create_object("root");
    root.set_position({5, 5, 0});
    root.add_component<Rigidbody>().mass = 5;
    SceneObject& foot = engine.create_object("foot", &root);
    foot.set_local_position({0, -1, 0});
    foot.add_component<BoxCollider>();
    // Four seconds, ample for a fall of less than 5 m and for coming to rest.
    steps(200);
    EXPECT_NEAR(box.position().y, 0.5f, 0.03f);
    // The foot's centre rests half a box above the ground at 0.5, and the root sits 1 m above its
    // foot, hence 1.5.
    EXPECT_NEAR(root.position().y, 1.5f, 0.03f);
    EXPECT_NEAR(foot.position().y, 0.5f, 0.03f);
    EXPECT_LT(glm::length(box.get_component<Rigidbody>()->velocity()), 0.05f);
    // The ground has no Rigidbody and is not counted as a body.
    EXPECT_EQ(physics().body_count(), 2u);
}

// A crate left at rest falls asleep; each disturbance wakes it and it moves again.
TEST_F(Physics, ASleepingBodyWakesWhenDisturbed) {
    // Each action gets the engine, the ground and the sleeping crate, and must lead to movement
    // without waking the crate by an explicit call.
    struct Case {
        const char* name;
        std::function<void(Engine&, SceneObject& ground, Rigidbody& crate)> act;
    };
    const Case cases[] = {
        {"pushed by code",
         [](Engine&, SceneObject&, Rigidbody& rb) {
             rb.add_force({3000, 0, 0});
         }},
        {"given a velocity",
         [](Engine&, SceneObject&, Rigidbody& rb) {
             rb.set_velocity({2, 0, 0});
         }},
        {"its ground switched off", [](Engine&, SceneObject& g, Rigidbody&) { g.set_active(false); }},
        {"its ground moved down",
         [](Engine&, SceneObject& g, Rigidbody&) {
             // The slab is 2 m thick, so its top goes from 0 to -2 and leaves the crate hanging 2
             // m up.
             g.set_position({0, -3, 0});
         }},
        {"gravity turned sideways",
         [](Engine&, SceneObject&, Rigidbody&) {
             // physics() takes no engine, so this case relies on it meaning the world of the
             // engine made last, while the fixture's own engine exists as well.
             physics().set_gravity({-9.81f, -9.81f, 0});
         }},
        {"hit by another body",
         [](Engine& e, SceneObject&, Rigidbody&) {
             SceneObject& ball = e.create_object("ball");
             // The gap between ball and crate is 3 m, about 19 steps at 8 m/s, which leaves time
             // within the 30 steps for the crate to be pushed.
             ball.set_position({-4, 0.5f, 0});
             ball.add_component<Rigidbody>().mass = 50;
             ball.add_component<SphereCollider>().radius = 0.5f;
             ball.get_component<Rigidbody>()->set_velocity({8, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        Engine e;
        SceneObject& ground = make_ground(e);
        SceneObject& crate = make_box_body(e, "crate", {0, 0.5f, 0});
        auto& rb = *crate.get_component<Rigidbody>();
        for (int i = 0; i < 150; ++i) e.frame(0.02);
        // Without this the case would prove nothing: a crate that is still awake would move
        // anyway.
        ASSERT_TRUE(rb.sleeping()) << c.name;
        Vec3 at = crate.position();
        c.act(e, ground, rb);
        for (int i = 0; i < 30; ++i) e.frame(0.02);
        EXPECT_GT(distance(crate.position(), at), 0.05f) << c.name;
    }
}

// A bus standing on its wheels falls asleep too, and wakes for its pedals, its springs, what its wheels
// stand on and a body that runs into it. Asleep, it stays in the stop's trigger it stands in, and a
// trigger switched on round it finds it.
TEST_F(Physics, ASleepingBusWakesWhenDrivenOrDisturbed) {
    // As with the crate, each action disturbs the bus in one way only. The wheels are not ordinary
    // colliders resting on the ground, so waking through them needs its own cases.
    struct Case {
        const char* name;
        std::function<void(Engine&, SceneObject& ground, TestBus& bus)> act;
    };
    const Case cases[] = {
        {"throttle",
         [](Engine&, SceneObject&, TestBus& bus) {
             bus.controller->drive({1, 0, 0, 0});
         }},
        {"its ground switched off", [](Engine&, SceneObject& g, TestBus&) { g.set_active(false); }},
        {"a wheel lengthened",
         [](Engine&, SceneObject&, TestBus& bus) { bus.wheels[0]->suspensionDistance = 0.6f; }},
        {"run into by a crate",
         [](Engine& e, SceneObject&, TestBus&) {
             // The crate's front face starts 2.5 m behind the bus's rear end at z = -6 and covers
             // that in about 11 steps. It drops some 20 cm on the way and still meets the body,
             // whose underside is at 0.5.
             SceneObject& crate = make_box_body(e, "crate", {0, 1.5f, -9}, 2000);
             crate.get_component<Rigidbody>()->set_velocity({0, 0, 12});
         }},
    };
    // Makes a static trigger box that logs what it meets. The bus carries no log of its own, so
    // only the trigger's side of an event is written.
    auto trigger = [](Engine& e, const char* name, Vec3 at, Vec3 size) {
        SceneObject& o = e.create_object(name);
        o.set_position(at);
        auto& box = o.add_component<BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        o.add_component<TriggerLog>();
    };
    // Takes the engine as an argument because the cases run on engines of their own, while the
    // fixture's step_no() reads only the fixture's.
    auto step_name = [](Engine& e) { return "@" + std::to_string(e.time().fixed_step_count); };
    for (const Case& c : cases) {
        Engine e;
        TriggerLog::lines().clear();
        SceneObject& ground = make_ground(e);
        TestBus bus = make_test_bus(e, {0, 0, 0});
        // Spans z 4 to 6, inside the front end of the body, which reaches to z = 6.
        trigger(e, "stop", {0, 2, 5}, {4, 2, 2});
        for (int i = 0; i < 200; ++i) e.frame(0.02);
        ASSERT_TRUE(bus.body->sleeping()) << c.name;
        // The last line must be a stay from the latest step, so a sleeping body goes on being
        // reported; the wheels inside the bus are not reported by name.
        EXPECT_EQ(TriggerLog::lines().back(), "stop:stay:carcol" + step_name(e)) << c.name;
        Vec3 at = bus.root->position();
        c.act(e, ground, bus);
        for (int i = 0; i < 30; ++i) e.frame(0.02);
        EXPECT_GT(distance(bus.root->position(), at), 0.02f) << c.name;
    }
    make_ground(engine);
    TestBus bus = make_test_bus(engine, {0, 0, 0});
    steps(200);
    ASSERT_TRUE(bus.body->sleeping());
    // Drops whatever the cases above logged, so the list afterwards holds only what the new
    // trigger notices.
    events().clear();
    trigger(engine, "area", {0, 2, 0}, {6, 6, 16});
    steps(1);
    // Exactly one enter on the first step: the sleeping bus is found without having to move, and
    // it counts once.
    EXPECT_EQ(events(), (std::vector<std::string>{"area:enter:carcol" + step_name(engine)}));
}

TEST_F(Physics, ConstraintsHoldTheBodyAsAsked) {
    struct Case {
        RigidbodyConstraints constraints;
        bool moves;
        bool turns;
    };
    const Case cases[] = {
        {RigidbodyConstraints::None, true, true},
        {RigidbodyConstraints::FreezePosition, false, true},
        {RigidbodyConstraints::FreezeAll, false, false},
    };
    for (const Case& c : cases) {
        Engine e;
        SceneObject& o = make_box_body(e, "held", {0, 10, 0});
        auto* rb = o.get_component<Rigidbody>();
        rb->constraints = c.constraints;
        // One step before measuring, so that the start pose is that of a body already in the world
        // with its constraints applied.
        e.frame(0.02);
        Vec3 p0 = o.position();
        Quat q0 = o.rotation();
        // Gravity pulls, and an off-centre push both shoves and spins it.
        for (int i = 0; i < 50; ++i) {
            // The push acts 5 cm off centre along z, which makes a torque of 200 x 0.05 = 10 about
            // the vertical axis. It is given again before each step.
            rb->add_force_at_position({200, 0, 0}, o.position() + Vec3(0, 0, 0.05f));
            e.frame(0.02);
        }
        float moved = distance(o.position(), p0);
        float turned = turned_degrees(o.rotation(), q0);
        float spin = glm::length(rb->angular_velocity());
        // Puts the constraint's number into any failure message below, as the cases have no names.
        SCOPED_TRACE(static_cast<int>(c.constraints));
        if (c.moves)
            EXPECT_GT(moved, 1.0f);
        else
            EXPECT_LT(moved, 1e-4f);
        if (c.turns) {
            EXPECT_GT(turned, 10.0f);
            EXPECT_GT(spin, 0.5f);
        } else {
            EXPECT_LT(turned, 1e-3f);
            // Exactly zero, not merely small: a frozen rotation must not hold any spin that could
            // be let loose later.
            EXPECT_EQ(spin, 0.0f);
        }
        if (!c.moves) {
            // A held body must not store up speed from gravity and the pushes, or it would shoot
            // away once freed.
            EXPECT_LT(glm::length(rb->velocity()), 1e-6f);
        }

        // Freed again, it moves under the same push.
        rb->constraints = RigidbodyConstraints::None;
        Vec3 p1 = o.position();
        // The field is changed on a live body and has to be taken up without the body being made
        // again. In these 0.4 s free fall alone covers about 0.8 m.
        for (int i = 0; i < 20; ++i) {
            rb->add_force({200, 0, 0});
            e.frame(0.02);
        }
        EXPECT_GT(distance(o.position(), p1), 0.5f);
    }
}

// The enum is offered to data as a plain integer, so the setter has to guard the range: a number
// outside it returns false, leaves the old value and logs why.
TEST_F(Physics, ConstraintsFieldTakesOnlyTheThreeForms) {
    SceneObject& o = make_box_body(engine, "b", {0, 1, 0});
    auto* rb = o.get_component<Rigidbody>();
    const FieldInfo* f = rb->type().find_field("constraints");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, FieldKind::Int);
    EXPECT_TRUE(f->set(*rb, 0, Value(1)));
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezePosition);
    // Tried after a valid 1 was set, so that keeping the old value can be told from falling back
    // to 0.
    EXPECT_FALSE(f->set(*rb, 0, Value(7)));
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezePosition);
    EXPECT_TRUE(engine.log().contains("Rigidbody: constraints 7 is not 0, 1 or 2; kept"));
    EXPECT_EQ(std::get<int>(f->get(*rb, 0)), 1);
}

TEST_F(Physics, PoseSetByCodeMovesTheBody) {
    make_ground(engine);
    SceneObject& o = make_box_body(engine, "b", {0, 0.5f, 0});
    auto* rb = o.get_component<Rigidbody>();
    steps(20);
    // Setting the pose teleports the body there; it falls on from the new place.
    o.set_position({30, 4, -7});
    // After one step the fall is only a few millimetres, so the height lies just under 4: the new
    // pose was taken and motion carried on from there.
    steps(1);
    EXPECT_NEAR(o.position().x, 30, 1e-3f);
    EXPECT_NEAR(o.position().z, -7, 1e-3f);
    EXPECT_LT(o.position().y, 4.0f);
    EXPECT_GT(o.position().y, 3.9f);
    // Two seconds; the 3.5 m fall takes about 0.85 of them.
    steps(100);
    EXPECT_NEAR(o.position().y, 0.5f, 0.03f);

    // teleport() lands it at rest, at once.
    rb->set_velocity({10, 0, 0});
    // Velocity and position are checked before any step runs, so both must change within the call.
    // The step after it shows that the world holds the same pose and does not put the old one
    // back.
    rb->teleport({-20, 0.5f, 3}, euler(0, 90, 0));
    EXPECT_EQ(rb->velocity(), Vec3(0));
    EXPECT_NEAR(o.position().x, -20, 1e-4f);
    steps(1);
    EXPECT_NEAR(o.position().x, -20, 1e-3f);
    EXPECT_NEAR(o.euler_angles().y, 90, 0.1f);
}

// A kinematic body carrying a "carcol" box walks through a static trigger; the events, their order
// and their steps must match what the positions say.
TEST_F(Physics, TriggerEnterStayExitFollowTheOverlap) {
    SceneObject& area = engine.create_object("area");
    auto& box = area.add_component<BoxCollider>();
    box.size = {4, 4, 4};
    box.isTrigger = true;
    area.add_component<TriggerLog>();

    SceneObject& walker = engine.create_object("walker");
    walker.set_position({-6, 0, 0});
    // Kinematic, so gravity leaves it alone and its path is exactly what the loop sets.
    walker.add_component<Rigidbody>().isKinematic = true;
    SceneObject& carcol = engine.create_object("carcol", &walker);
    carcol.add_component<BoxCollider>();
    carcol.add_component<TriggerLog>();

    std::vector<std::string> expected;
    bool was_inside = false;
    // x runs from -6.2 to 6.3 in half metres. The first position inside is -2.2 and the last is
    // 2.3, which gives an enter on step 9, stays on steps 10 to 18 and an exit on step 19. The odd
    // start keeps the samples at least 0.2 m from the limit, so rounding cannot decide a case.
    for (int i = 0; i < 26; ++i) {
        float x = -6.2f + 0.5f * i;
        walker.set_position({x, 0, 0});
        steps(1);
        // The trigger reaches 2 m from the origin and the carcol box half a metre from its own
        // centre, so they overlap while the centres are less than 2.5 m apart.
        bool inside = std::abs(x) < 2.5f;
        std::string s = at(step_no());
        if (inside && !was_inside)
            expected.insert(expected.end(), {"area:enter:carcol" + s, "carcol:enter:area" + s});
        if (inside && was_inside)
            expected.insert(expected.end(), {"area:stay:carcol" + s, "carcol:stay:area" + s});
        if (!inside && was_inside)
            expected.insert(expected.end(), {"area:exit:carcol" + s, "carcol:exit:area" + s});
        was_inside = inside;
    }
    // The whole list is compared, so an extra, missing or swapped event fails, including the order
    // in which the two sides hear of it.
    EXPECT_EQ(events(), expected);
    ASSERT_GE(expected.size(), 4u);
}

TEST_F(Physics, TriggerSwitchesAndDestroys) {
    // Each case: a static trigger "area" and a kinematic "carcol" box inside it, an action, then the
    // events of the next three steps (numbered from the action's step, 1 being the first after it).
    struct Case {
        const char* name;
        bool area_on_at_start = true;
        bool carcol_on_at_start = true;
        std::function<void(Engine&, SceneObject& area, SceneObject& carcol)> act;
        std::vector<std::string> expected;
    };
    // A number of 0 marks an event sent outside a step, as destruction does; switching waits for
    // the next step. An object that is off or destroyed hears nothing itself, which is why those
    // exits come from one side only.
    const std::vector<Case> cases = {
        {"collider switched off inside: one exit",
         true,
         true,
         [](Engine&, SceneObject&, SceneObject& c) { c.set_active(false); },
         {"area:exit:carcol@1"}},
        {"collider switched off and on in one frame: nothing",
         true,
         true,
         [](Engine&, SceneObject&, SceneObject& c) {
             // The world looks at the state when the step comes, not at each switch, so off and on
             // between two steps shows up as an ordinary stay.
             c.set_active(false);
             c.set_active(true);
         },
         {"area:stay:carcol@1", "carcol:stay:area@1", "area:stay:carcol@2", "carcol:stay:area@2",
          "area:stay:carcol@3", "carcol:stay:area@3"}},
        {"collider switched off, on again a step later: exit, then enter",
         true,
         true,
         [](Engine& e, SceneObject&, SceneObject& c) {
             // The action runs a step of its own here, so this case's events go up to 4 where the
             // others end at 3.
             c.set_active(false);
             e.frame(0.02);
             c.set_active(true);
         },
         {"area:exit:carcol@1", "area:enter:carcol@2", "carcol:enter:area@2", "area:stay:carcol@3",
          "carcol:stay:area@3", "area:stay:carcol@4", "carcol:stay:area@4"}},
        {"collider destroyed inside: one exit, at once",
         true,
         true,
         [](Engine& e, SceneObject&, SceneObject& c) { e.destroy(c); },
         {"area:exit:carcol@0"}},
        {"trigger destroyed around the collider: the collider hears the exit",
         true,
         true,
         [](Engine& e, SceneObject& a, SceneObject&) { e.destroy(a); },
         {"carcol:exit:area@0"}},
        {"trigger switched on around the collider: enter next step",
         false,
         true,
         [](Engine&, SceneObject& a, SceneObject&) { a.set_active(true); },
         {"area:enter:carcol@1", "carcol:enter:area@1", "area:stay:carcol@2", "carcol:stay:area@2",
          "area:stay:carcol@3", "carcol:stay:area@3"}},
        {"collider switched on inside the trigger: enter next step",
         true,
         false,
         [](Engine&, SceneObject&, SceneObject& c) { c.set_active(true); },
         {"area:enter:carcol@1", "carcol:enter:area@1", "area:stay:carcol@2", "carcol:stay:area@2",
          "area:stay:carcol@3", "carcol:stay:area@3"}},
    };
    for (const Case& c : cases) {
        Engine e;
        TriggerLog::lines().clear();
        SceneObject& area = e.create_object("area");
        auto& box = area.add_component<BoxCollider>();
        box.size = {4, 4, 4};
        box.isTrigger = true;
        area.add_component<TriggerLog>();
        // Switched after its components are added, so a case can start with one side present but
        // off.
        area.set_active(c.area_on_at_start);
        SceneObject& holder = e.create_object("holder");
        holder.add_component<Rigidbody>().isKinematic = true;
        SceneObject& carcol = e.create_object("carcol", &holder);
        carcol.add_component<BoxCollider>();
        carcol.add_component<TriggerLog>();
        carcol.set_active(c.carcol_on_at_start);
        // Lets the enter pass and the pair settle into stays before anything is recorded.
        for (int i = 0; i < 5; ++i) e.frame(0.02);

        TriggerLog::lines().clear();
        // Taken together with the clearing of the list, so no recorded step number is below it and
        // the unsigned subtraction further down cannot wrap.
        uint64_t base = e.time().fixed_step_count;
        c.act(e, area, carcol);
        // Destroys land at the end of this frame, before its step's events are read.
        e.frame(0.0);
        // The frame of zero length before this runs no step, so what a destroy sends carries the
        // old step count and comes out as 0.
        for (int i = 0; i < 3; ++i) e.frame(0.02);
        std::vector<std::string> got;
        for (const std::string& l : TriggerLog::lines()) {
            // Cuts at the last @ and rewrites the absolute step number as one relative to the
            // action: with base 5, a line ending in @6 becomes @1.
            size_t a = l.rfind('@');
            got.push_back(l.substr(0, a + 1) + std::to_string(std::stoull(l.substr(a + 1)) - base));
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Every kind of trigger against every kind of collider: 5 cm into the trigger is an enter, 5 cm short
// of it is nothing.
TEST_F(Physics, TriggersNoticeEveryShapeThatReachesIn) {
    using Add = std::function<void(SceneObject&)>;
    // These factories return functions that add one collider, so the table can use any shape for
    // either side. They capture by value because the arguments are gone when the function runs.
    auto box = [](Vec3 size) -> Add {
        return [=](SceneObject& o) { o.add_component<BoxCollider>().size = size; };
    };
    auto sphere = [](float r) -> Add {
        return [=](SceneObject& o) { o.add_component<SphereCollider>().radius = r; };
    };
    auto capsule = [](float r, float h) -> Add {
        return [=](SceneObject& o) {
            auto& c = o.add_component<CapsuleCollider>();
            c.radius = r;
            c.height = h;
        };
    };
    Add kerb = [](SceneObject& o) {  // a 4 m square of road surface at the object's height
        o.add_component<MeshCollider>().set_mesh({{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}},
                                                 {0, 2, 1, 0, 3, 2});
    };
    // in and out are offsets of the other collider from the trigger, about 5 cm either side of
    // first contact.
    struct Case {
        const char* name;
        Add trigger, other;
        Vec3 in, out;  // where the other collider stands, just in and just out
        Quat trigger_turn = Quat(1, 0, 0, 0);
        bool trigger_rides = false;  // the trigger on the body, the other collider static
    };
    // Contact lies at the sum of the two reaches: 1 + 0.5 = 1.5 for the boxes, so 1.45 and 1.55.
    // Turned 45 degrees, the trigger's corner reaches 1.414, giving 1.914 between 1.86 and 1.96.
    // The capsule's height counts from tip to tip: 1.5 + 0.5 = 2.
    const Case cases[] = {
        {"box, box", box(Vec3(2)), box(Vec3(1)), {1.45f, 0, 0}, {1.55f, 0, 0}},
        {"box, box across a corner",
         box(Vec3(2)),
         box(Vec3(1)),
         {1.86f, 0, 0},
         {1.96f, 0, 0},
         euler(0, 45, 0)},
        {"box, sphere", box(Vec3(2)), sphere(0.5f), {1.45f, 0, 0}, {1.55f, 0, 0}},
        {"box, capsule", box(Vec3(2)), capsule(0.3f, 2), {1.25f, 0, 0}, {1.35f, 0, 0}},
        {"sphere, box", sphere(1), box(Vec3(1)), {0, 1.45f, 0}, {0, 1.55f, 0}},
        {"capsule, sphere", capsule(0.5f, 3), sphere(0.5f), {0, 1.95f, 0}, {0, 2.05f, 0}},
        {"mesh, box", kerb, box(Vec3(1)), {0, 0.45f, 0}, {0, 0.55f, 0}},
        {"box on a body over a static mesh",
         box(Vec3(2)),
         kerb,
         {0, 0.95f, 0},
         {0, 1.05f, 0},
         Quat(1, 0, 0, 0),
         true},
    };
    for (const Case& c : cases) {
        for (bool inside : {true, false}) {
            Engine e;
            TriggerLog::lines().clear();
            SceneObject& fixed = e.create_object("area");
            SceneObject& holder = e.create_object("holder");
            holder.add_component<Rigidbody>().isKinematic = true;
            SceneObject& rider = e.create_object("carcol", &holder);
            fixed.set_rotation(c.trigger_turn);
            holder.set_position(inside ? c.in : c.out);
            SceneObject& trigger = c.trigger_rides ? rider : fixed;
            SceneObject& other = c.trigger_rides ? fixed : rider;
            // With the trigger on the body, the body stays at the origin and the static side moves
            // the opposite way, which keeps the same offset: mesh at -0.95, underside of the box
            // at -1, 5 cm of overlap.
            if (c.trigger_rides) {
                holder.set_position({0, 0, 0});
                fixed.set_position(-(inside ? c.in : c.out));
            }
            c.trigger(trigger);
            // Set before the first step, so the collider never enters the world as a solid one.
            trigger.get_component<Collider>()->isTrigger = true;
            c.other(other);
            trigger.add_component<TriggerLog>();
            e.frame(0.02);
            std::vector<std::string> expected;
            // Only the trigger carries a log, so one overlap gives one line; a near miss must give
            // an empty list.
            if (inside) expected = {trigger.name() + ":enter:" + other.name() + "@1"};
            EXPECT_EQ(TriggerLog::lines(), expected) << c.name << (inside ? ", in" : ", out");
        }
    }
}

// A handler that loads a scene at once takes every collider with it in the middle of the delivery.
TEST_F(Physics, TriggerHandlerMayLoadASceneAtOnce) {
    // Replaces the scene from inside a trigger callback, which destroys the two colliders of the
    // event being delivered and those of the pairs still waiting.
    class Loader : public Behaviour<Loader> {
    public:
        static void describe(Describe<Loader>&) {}
        void OnTriggerEnter(Collider&) override { Engine::current().scenes().load_now("next"); }
    };
    engine.scenes().register_scene("next", []() -> BuildSteps {
        Engine::current().create_object("next scene's object");
        co_return;
    });
    // Two triggers in the same place give the step more than one pair to deliver. The log is added
    // before the loader, so the first enter is written before the scene goes away.
    for (const char* name : {"area", "area2"}) {
        SceneObject& a = engine.create_object(name);
        auto& box = a.add_component<BoxCollider>();
        box.size = {4, 4, 4};
        box.isTrigger = true;
        a.add_component<TriggerLog>();
        if (std::string(name) == "area") a.add_component<Loader>();
    }
    SceneObject& holder = engine.create_object("holder");
    holder.add_component<Rigidbody>().isKinematic = true;
    SceneObject& carcol = engine.create_object("carcol", &holder);
    carcol.add_component<BoxCollider>();
    carcol.add_component<TriggerLog>();
    // The load happens during the first step; the two after it show that the world can go on
    // without the pairs it had.
    steps(3);
    EXPECT_EQ(engine.scenes().active_scene_name(), "next");
    EXPECT_EQ(engine.find_object("area2"), nullptr);
    // The next scene's only object has no collider, so anything counted here would be a leftover.
    EXPECT_EQ(physics().collider_count(), 0u);
    // The first pair's own handlers ran up to the load; nothing reached a freed collider.
    ASSERT_FALSE(events().empty());
    EXPECT_EQ(events().front(), "area:enter:carcol@1");
}

// The door trigger rides on the moving bus; a kinematic passenger standing by the road hears it
// pass, tagged "frontdoor", and the door hears the passenger.
TEST_F(Physics, TriggersOnAMovingBodyFollowIt) {
    // Records the tag of what it meets, as game code tells one door from another that way.
    class Passenger : public Behaviour<Passenger> {
    public:
        static void describe(Describe<Passenger>&) {}
        std::vector<std::string> met;
        void OnTriggerEnter(Collider& other) override { met.push_back("enter " + other.object().tag()); }
        void OnTriggerExit(Collider& other) override { met.push_back("exit " + other.object().tag()); }
    };
    SceneObject& bus = engine.create_object("bus");
    auto& rb = bus.add_component<Rigidbody>();
    rb.mass = 1000;
    // Without gravity and spin drag the bus keeps level and holds its line, so the crossing
    // depends on its speed alone.
    rb.useGravity = false;
    rb.angularDrag = 0;
    SceneObject& carcol = engine.create_object("carcol", &bus);
    carcol.add_component<BoxCollider>().size = {2, 2, 6};
    SceneObject& door = engine.create_object("door", &bus);
    door.set_tag("frontdoor");
    // The door spans x 1 to 2 and the passenger's capsule 1.9 to 2.5, so they overlap by 10 cm,
    // while the bus's solid side at x = 1 passes 0.9 m clear.
    door.set_local_position({1.5f, 0, 2});
    auto& door_box = door.add_component<BoxCollider>();
    door_box.size = {1, 2, 1};
    door_box.isTrigger = true;
    door.add_component<TriggerLog>();

    SceneObject& walker = engine.create_object("walker");
    walker.set_position({2.2f, 0, 20});
    walker.add_component<Rigidbody>().isKinematic = true;
    walker.add_component<CapsuleCollider>().radius = 0.3f;
    auto& passenger = walker.add_component<Passenger>();

    rb.set_velocity({0, 0, 5});
    float z_at_enter = 0;
    // Ends at the second event; 300 steps is a limit for the case where the exit never comes. The
    // pass needs fewer than 200.
    for (int i = 0; i < 300 && passenger.met.size() < 2; ++i) {
        steps(1);
        // Keeps the door's place on the first step with an enter. The bus moves 0.1 m a step, and
        // the rounded side of the capsule meets the door's edge when the door's centre is near z =
        // 19.28, so 19.3 is the first step inside.
        if (passenger.met.size() == 1 && z_at_enter == 0) z_at_enter = door.position().z;
    }
    EXPECT_EQ(passenger.met, (std::vector<std::string>{"enter frontdoor", "exit frontdoor"}));
    // The door (z ± 0.5) met the capsule (z 20 ± 0.3) on the step they began to overlap.
    EXPECT_NEAR(z_at_enter, 19.3f, 0.15f);
    ASSERT_FALSE(events().empty());
    // The step number is cut off, since the distance check above already covers the moment.
    EXPECT_EQ(events().front().substr(0, events().front().find('@')), "door:enter:walker");
    // The passenger never touched the bus's own body.
    EXPECT_NEAR(walker.position().x, 2.2f, 1e-5f);
}

// Counts the switches a component sees, which must all arrive even when the physics world skips
// them.
class LayoutWatch : public Behaviour<LayoutWatch> {
public:
    static void describe(Describe<LayoutWatch>&) {}
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

TEST_F(Physics, LayoutSwitchedOffAndOnEveryFrameCostsTheWorldNothing) {
    make_ground(engine);
    TestBus bus = make_test_bus(engine, {0, 0, 0});
    SceneObject& layout = engine.create_object("layout");
    auto& watch = layout.add_component<LayoutWatch>();
    // A grid of 25 by 20 colliders, every tenth one a trigger. It starts 30 m to the side of the
    // bus, so the bus can drive without touching it.
    for (int i = 0; i < 500; ++i) {
        SceneObject& c = engine.create_object("cone", &layout);
        c.set_position({-static_cast<float>(i % 25) * 4 - 30, 0.5f, static_cast<float>(i / 25) * 4 - 40});
        c.add_component<BoxCollider>().isTrigger = i % 10 == 0;
    }
    steps(5);
    bus.controller->drive({1, 0, 0.3f, 0});
    // The statistics are running totals, so the cost of the loop is the difference between two
    // readings.
    PhysicsStats before = physics().stats();
    size_t in_world = physics().collider_count();
    for (int i = 0; i < 50; ++i) {
        // Off and on before the step: the world must notice that nothing has changed in the end
        // and neither remove nor add a collider.
        layout.set_active(false);
        layout.set_active(true);
        steps(1);
    }
    PhysicsStats after = physics().stats();
    EXPECT_EQ(after.steps, before.steps + 50);
    EXPECT_EQ(after.bodies_added, before.bodies_added);
    EXPECT_EQ(after.bodies_removed, before.bodies_removed);
    EXPECT_EQ(after.colliders_added, before.colliders_added);
    EXPECT_EQ(after.colliders_removed, before.colliders_removed);
    // The shapes of the bus must not be rebuilt either, as a side effect of the switching.
    EXPECT_EQ(after.body_shape_edits, before.body_shape_edits);
    EXPECT_EQ(physics().collider_count(), in_world);
    // The components saw every switch.
    EXPECT_EQ(watch.disables, 50);
    // One enable when the component was added and fifty from the loop.
    EXPECT_EQ(watch.enables, 51);
    // Shows that the simulation really ran during the loop, so the unchanged totals do not come
    // from a world that stood still.
    EXPECT_GT(bus.controller->speed, 5);

    // Left off over a step, the layout does leave the world, and comes back.
    layout.set_active(false);
    // This time a step falls between off and on, so the colliders have to go and be added again.
    steps(1);
    EXPECT_EQ(physics().stats().colliders_removed, after.colliders_removed + 500);
    EXPECT_EQ(physics().collider_count(), in_world - 500);
    layout.set_active(true);
    steps(1);
    EXPECT_EQ(physics().collider_count(), in_world);
}

// Static colliders follow code that moves them, their parents or their place in the tree, at the
// next step; a size edited in place on one that nothing moves is taken within four seconds.
TEST_F(Physics, StaticCollidersFollowWhatCodeDoesToThem) {
    SceneObject& street = engine.create_object("street");
    SceneObject& post = engine.create_object("post", &street);
    post.set_local_position({0, 1, 0});
    auto& box = post.add_component<BoxCollider>();
    box.size = {1, 2, 1};
    SceneObject& cart = make_box_body(engine, "cart", {40, 10, 0});
    cart.get_component<Rigidbody>()->useGravity = false;
    steps(2);
    // Height of the post's top at a point, or -1 when the ray meets nothing or another collider
    // first. The heights tested are all positive, so -1 cannot be mistaken for one.
    auto top_at = [&](float x, float z) {
        RaycastHit hit;
        bool found = physics().raycast({x, 20, z}, {0, -1, 0}, 40, hit);
        return found && hit.collider == &box ? hit.point.y : -1.0f;
    };
    ASSERT_NEAR(top_at(0, 0), 2, 1e-3f);

    street.set_position({10, 0, 0});  // the parent
    steps(1);
    EXPECT_NEAR(top_at(10, 0), 2, 1e-3f);
    // The old place must be empty too; a collider added anew without removing the first would
    // still be hit here.
    EXPECT_EQ(top_at(0, 0), -1);
    post.set_local_position({0, 1, 5});  // the collider's own object
    steps(1);
    EXPECT_NEAR(top_at(10, 5), 2, 1e-3f);

    // Reparented onto a body, it rides with it.
    post.set_parent(&cart, false);
    post.set_local_position({0, 1, 0});
    steps(1);
    // A collider belongs to the nearest body above it, so changing the parent turns a static
    // collider into a part of the cart.
    EXPECT_EQ(box.attached_rigidbody(), cart.get_component<Rigidbody>());

    // Back on its own and left alone: a new size is taken within four seconds of steps.
    post.set_parent(nullptr);
    post.set_position({-20, 1, 0});
    steps(1);
    // Detached, it must be static again before the slow path for size edits can be tested.
    ASSERT_EQ(box.attached_rigidbody(), nullptr);
    ASSERT_NEAR(top_at(-20, 0), 2, 1e-3f);
    box.size = {1, 4, 1};
    // size is a plain field, so writing it tells the world nothing, and the change has to be found
    // by a periodic check. 200 steps are 4 s; the new top is 1 + 4 / 2 = 3.
    steps(200);
    EXPECT_NEAR(top_at(-20, 0), 3, 1e-3f);
}

TEST_F(Physics, RaycastFindsTheNearestColliderItMayHit) {
    make_ground(engine);
    SceneObject& body = make_box_body(engine, "crate", {0, 0.5f, 0});
    SceneObject& lid = engine.create_object("lid", &body);
    lid.set_local_position({0, 1, 0});
    // A collider on a child of the crate: it belongs to the crate's body but has an object of its
    // own, which the hit must report separately.
    lid.add_component<BoxCollider>();
    SceneObject& mist = engine.create_object("mist");
    mist.set_position({0, 5, 0});
    auto& mist_box = mist.add_component<BoxCollider>();
    mist_box.isTrigger = true;
    mist_box.size = {2, 2, 2};
    SceneObject& sign = engine.create_object("sign");
    sign.set_position({10, 1, 0});
    sign.set_layer(3);
    sign.add_component<SphereCollider>();
    steps(30);

    PhysicsWorld& w = physics();
    RaycastHit hit;
    // The ray passes through the trigger at y 4 to 6 unnoticed, since triggers are skipped unless
    // asked for. The lid's top is at 0.5 + 1 + 0.5 = 2, which is 18 m below the start.
    ASSERT_TRUE(w.raycast({0, 20, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider->object().name(), "lid");
    EXPECT_EQ(hit.rigidbody, body.get_component<Rigidbody>());
    EXPECT_NEAR(hit.point.y, 2.0f, 0.03f);
    EXPECT_NEAR(hit.distance, 18.0f, 0.03f);

    RaycastQuery triggers;
    triggers.hitTriggers = true;
    ASSERT_TRUE(w.raycast({0, 20, 0}, {0, -1, 0}, 100, hit, triggers));
    EXPECT_EQ(hit.collider->object().name(), "mist");

    RaycastQuery past_crate;
    // Ignoring the crate has to cover its children as well: the lid is above it and would be hit
    // first otherwise.
    past_crate.ignore = &body;
    ASSERT_TRUE(w.raycast({0, 20, 0}, {0, -1, 0}, 100, hit, past_crate));
    EXPECT_EQ(hit.collider->object().name(), "ground");
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);

    // Far out on the big ground slab the ray still lands on its surface.
    ASSERT_TRUE(w.raycast({1500.3f, 1, -1733.7f}, {0, -1, 0}, 5, hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);

    ASSERT_TRUE(w.raycast({-5, 0.5f, 0}, {1, 0, 0}, 50, hit));
    EXPECT_EQ(hit.collider->object().name(), "crate");
    EXPECT_NEAR(hit.point.x, -0.5f, 0.02f);
    RaycastQuery layer3;
    // The mask has one bit per layer. The crate and its lid stand in the way but are not on layer
    // 3, so the ray goes on to the sphere's near side at 10 - 0.5 = 9.5.
    layer3.layerMask = 1u << 3;
    ASSERT_TRUE(w.raycast({-5, 1, 0}, {1, 0, 0}, 50, hit, layer3));
    EXPECT_EQ(hit.collider->object().name(), "sign");
    EXPECT_NEAR(hit.point.x, 9.5f, 1e-3f);
    EXPECT_FALSE(w.raycast({0, 50, 0}, {0, 1, 0}, 100, hit));
    // A direction of zero length cannot be normalised and must count as no hit.
    EXPECT_FALSE(w.raycast({0, 50, 0}, {0, 0, 0}, 100, hit));
}

TEST_F(Physics, MeshCollidersAreGroundForBodiesAndRays) {
    SceneObject& road = engine.create_object("road");
    auto& mesh = road.add_component<MeshCollider>();
    // Two triangles wound so that their normals point up, the side that the ball and the ray come
    // from.
    mesh.set_mesh({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}, {0, 2, 1, 0, 3, 2});
    SceneObject& ball = engine.create_object("ball");
    ball.set_position({3, 4, 3});
    ball.add_component<Rigidbody>();
    ball.add_component<SphereCollider>().radius = 0.5f;
    steps(150);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({10, 5, 10}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider, &mesh);
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
}

// A road mesh of a few thousand triangles (the world keeps it in tiles) is still one collider: rays
// land on it everywhere, balls roll across it, and switched off, moved or scaled, all of it goes.
TEST_F(Physics, ABigMeshIsOneColliderEverywhere) {
    // Gives the road 41 x 41 vertices from -100 to 100 in both directions. Neighbouring squares
    // share their vertices, so the surface has no gaps of its own.
    SceneObject& road = engine.create_object("road");
    std::vector<Vec3> v;
    std::vector<int> t;
    const int n = 40;  // 40 x 40 squares of 5 m, 3200 triangles
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) v.push_back({x * 5.0f - 100, 0, z * 5.0f - 100});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            int i = z * (n + 1) + x;
            // Two triangles for each square, both wound to face up; i + n + 1 is the vertex one
            // row further on.
            t.insert(t.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
        }
    auto& mesh = road.add_component<MeshCollider>();
    mesh.set_mesh(v, t);
    SceneObject& ball = engine.create_object("ball");
    ball.set_position({-90, 0.5f, 3});
    auto& rb = ball.add_component<Rigidbody>();
    ball.add_component<SphereCollider>().radius = 0.5f;
    steps(2);
    // The road and the ball: the tiles must not show in the count.
    EXPECT_EQ(physics().collider_count(), 2u);
    // True if a ray from above hits this very collider at height y within a millimetre; any other
    // hit or none is false.
    auto lands = [&](float x, float z, float y = 0) {
        RaycastHit hit;
        return physics().raycast({x, 10, z}, {0, -1, 0}, 20, hit) && hit.collider == &mesh &&
               std::abs(hit.point.y - y) < 1e-3f;
    };
    for (float x : {-99.0f, -31.7f, 0.0f, 64.0f, 99.0f})
        for (float z : {-99.0f, -0.3f, 32.0f, 99.0f}) EXPECT_TRUE(lands(x, z)) << x << ", " << z;
    // Rolled across half the width, it never falls through a seam between tiles.
    rb.set_velocity({20, 0, 0});
    // Checked after each step, because a ball that drops through a seam would still reach x = 0,
    // only below the road. 1000 steps bound the loop in case it stops on the way.
    for (int i = 0; i < 1000 && ball.position().x < 0; ++i) {
        steps(1);
        ASSERT_GT(ball.position().y, 0.4f) << "at x " << ball.position().x;
    }
    EXPECT_GT(ball.position().x, 0);

    road.set_position({0, -2, 0});
    steps(1);
    EXPECT_TRUE(lands(-99, -99, -2));
    EXPECT_TRUE(lands(99, 99, -2));
    road.set_local_scale({0.5f, 1, 0.5f});
    steps(1);
    EXPECT_TRUE(lands(49, 49, -2));
    // At half scale the road ends at 50, so 49 is still on it and 60 must be empty. A tile left at
    // its old size would be hit here.
    EXPECT_FALSE(lands(60, 60, -2));
    road.set_active(false);
    steps(1);
    RaycastHit hit;
    EXPECT_FALSE(physics().raycast({40, 10, -40}, {0, -1, 0}, 20, hit));
    // Only the ball is left.
    EXPECT_EQ(physics().collider_count(), 1u);
}

// Four faults: a negative size, an index past the vertices, a sound mesh on a moving body, and a
// mass of zero. The first three leave the collider out; the last is replaced by a usable mass and
// its collider stays in.
TEST_F(Physics, BadCollidersAndBodiesAreLoggedAndLeftOut) {
    SceneObject& a = engine.create_object("crooked");
    a.add_component<BoxCollider>().size = {1, -2, 1};
    SceneObject& b = engine.create_object("torn");
    b.add_component<MeshCollider>().set_mesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 5});
    SceneObject& c = engine.create_object("rolling mesh");
    c.add_component<Rigidbody>();
    c.add_component<MeshCollider>().set_mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    SceneObject& d = engine.create_object("weightless");
    d.add_component<Rigidbody>().mass = 0;
    d.add_component<BoxCollider>();
    // Two steps, so that a message repeated on each step would show up in the count below.
    steps(2);
    const Log& log = engine.log();
    EXPECT_TRUE(log.contains("Physics: BoxCollider on \"crooked\" has a bad size; left out"));
    EXPECT_TRUE(log.contains("Physics: MeshCollider on \"torn\" has an index out of range; left out"));
    EXPECT_TRUE(
        log.contains("Physics: MeshCollider on \"rolling mesh\" moves with a Rigidbody; mesh colliders are "
                     "static only, left out"));
    EXPECT_TRUE(log.contains("Physics: Rigidbody on \"weightless\" has mass 0.000000; using 1"));
    EXPECT_FALSE(a.get_component<BoxCollider>()->in_world());
    EXPECT_FALSE(b.get_component<MeshCollider>()->in_world());
    EXPECT_FALSE(c.get_component<MeshCollider>()->in_world());
    EXPECT_TRUE(d.get_component<BoxCollider>()->in_world());
    // Each is said once, not every step.
    EXPECT_EQ(log.count_containing("crooked"), 1u);
    // Fixed, it joins the world.
    a.get_component<BoxCollider>()->size = {1, 2, 1};
    // A collider that was left out is tried again at the very next step, unlike a size edit on one
    // already in the world, which may take seconds.
    steps(1);
    EXPECT_TRUE(a.get_component<BoxCollider>()->in_world());
}

TEST_F(Physics, TemplateCopiesAreBodiesOfTheirOwn) {
    make_ground(engine);
    SceneObject& t = engine.create_template("crate");
    t.add_component<Rigidbody>().mass = 3;
    t.add_component<BoxCollider>();
    steps(1);
    // A template only serves to be copied, so its body and collider must stay out of the world.
    EXPECT_EQ(physics().body_count(), 0u);
    // The copies start at different heights and places, so each has to fall and land by itself; a
    // body shared between them could not satisfy both checks.
    SceneObject& a = engine.instantiate(t, {0, 3, 0}, Quat(1, 0, 0, 0));
    SceneObject& b = engine.instantiate(t, {4, 6, 0}, Quat(1, 0, 0, 0));
    steps(150);
    EXPECT_EQ(physics().body_count(), 2u);
    EXPECT_NEAR(a.position().y, 0.5f, 0.03f);
    EXPECT_NEAR(b.position().y, 0.5f, 0.03f);
    engine.destroy(a);
    steps(1);
    // Destroying one copy takes away its own body and leaves the other's.
    EXPECT_EQ(physics().body_count(), 1u);
}

TEST_F(Physics, DestroyingOnlyTheRigidbodyLeavesItsCollidersStatic) {
    make_ground(engine);
    SceneObject& o = make_box_body(engine, "crate", {0, 3, 0});
    steps(10);
    float y = o.position().y;
    // Makes sure that the crate was falling, so standing still later is a real change.
    EXPECT_LT(y, 3.0f);
    // Destroys the component and not the object; the collider has to pass from the body to the
    // static world in the same place.
    engine.destroy(*o.get_component<Rigidbody>());
    // One second, in which a crate still treated as a body would have dropped to the ground.
    steps(50);
    EXPECT_EQ(physics().body_count(), 0u);
    EXPECT_TRUE(o.get_component<BoxCollider>()->in_world());
    EXPECT_EQ(o.get_component<BoxCollider>()->attached_rigidbody(), nullptr);
    // It stays where the body left it, and is solid.
    EXPECT_NEAR(o.position().y, y, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider->object().name(), "crate");
}

}  // namespace
}  // namespace citybus::testing
