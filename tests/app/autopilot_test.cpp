#include "app/autopilot.h"

#include <gtest/gtest.h>

#include "../platform/nav_roads.h"
#include "../platform/physics_fixtures.h"
#include "platform/navigation/nav_mesh.h"
#include "scenes/gameplay_parts.h"

namespace citybus::testing {
namespace {

struct Case {
    const char* name;
    Vec3 start;
    float start_heading;  // degrees about y
    Vec3 target;
    float target_heading;
};

// The test town's ring is 200 m a side; traffic keeps right, so the right lane of the south road
// heading east (+x) lies 2.5 m south of its centre line.
TEST(Autopilot, DrivesToTargetsAheadBehindAndRoundCorners) {
    auto built = NavMesh::build(TestTown::geometry());
    ASSERT_TRUE(built.mesh) << built.error;
    const Case cases[] = {
        {"ahead on the same road", {-60, 0, -102.5f}, 90, {20, 0, -102.5f}, 90},
        {"round the corner onto the east road", {-40, 0, -102.5f}, 90, {102.5f, 0, 10}, 0},
        {"behind the bus: round the block", {20, 0, -102.5f}, 90, {-40, 0, -102.5f}, 90},
        {"into the cross street", {-60, 0, -102.5f}, 90, {2, 0, -40}, 0},
    };
    for (const Case& c : cases) {
        Engine e;
        make_ground(e);
        TestBus bus = make_test_bus(e, c.start);
        bus.root->set_rotation(euler(0, c.start_heading, 0));
        for (int i = 0; i < 30; ++i) e.frame(1.0 / 60);  // settle on the wheels
        Autopilot pilot(*bus.controller, *built.mesh);
        ASSERT_TRUE(pilot.set_target(c.target, euler(0, c.target_heading, 0))) << c.name;
        Autopilot::State state = Autopilot::State::Driving;
        int frames = 0;
        float top = 0;
        for (; frames < 60 * 240 && state == Autopilot::State::Driving; ++frames) {
            state = pilot.update(1.0f / 60);
            e.frame(1.0 / 60);
            top = std::max(top, bus.controller->speed);
        }
        EXPECT_EQ(state, Autopilot::State::Arrived) << c.name << ": " << pilot.describe();
        Vec3 p = bus.root->position();
        EXPECT_LT(glm::length(Vec3(p.x - c.target.x, 0, p.z - c.target.z)), 1.0f) << c.name << ": " << pilot.describe();
        float heading_error = std::abs(std::remainder(bus.root->euler_angles().y - c.target_heading, 360.0f));
        EXPECT_LT(heading_error, 8.0f) << c.name;
        EXPECT_LT(top, 45.0f) << c.name;  // a sane speed
        EXPECT_LT(std::abs(bus.controller->speed), 0.5f) << c.name;
    }
}

}  // namespace
}  // namespace citybus::testing

// The city: from the start marker of every location to the stop point of every other location.
namespace citybus::testing {
namespace {

TEST(AutopilotCity, DrivesFromEveryStartMarkerToEveryOtherStop) {
    Engine e;
    GameplayWorld world;
    BuildSteps steps = build_city_and_buses(world);
    while (steps.step()) {
    }
    ASSERT_TRUE(world.nav_mesh);
    for (size_t b = 1; b < world.buses.size(); ++b) world.buses[b].root->set_active(false);
    const BusParts& bus = world.buses[0];
    for (int from = 0; from < 6; ++from) {
        for (int to = 0; to < 6; ++to) {
            if (from == to) continue;
            SCOPED_TRACE("start marker " + std::to_string(from) + " to stop point " + std::to_string(to));
            const SceneObject& start = *world.city.spawn_points[from];
            const SceneObject& stop = *world.city.stop_points[to];
            bus.body->teleport(start.position(), start.rotation());
            bus.controller->engineRunning = true;
            for (int i = 0; i < 25; ++i) e.frame(0.02);
            Autopilot pilot(*bus.controller, *world.nav_mesh);
            ASSERT_TRUE(pilot.set_target(stop.position(), stop.rotation()));
            double t0 = e.time().time;
            Autopilot::State state = Autopilot::State::Driving;
            // Bounded: at most 5 minutes of game time per trip.
            while (state == Autopilot::State::Driving && e.time().time - t0 < 300) {
                state = pilot.update(0.02f);
                e.frame(0.02);
            }
            pilot.release();
            EXPECT_EQ(state, Autopilot::State::Arrived) << pilot.describe();
            // On the stop: the bus stands where a parked bus stands, lined up with the kerb.
            const Vec3 local = stop.inverse_transform_point(bus.root->position());
            EXPECT_LT(std::abs(local.z), 0.6f) << pilot.describe();
            EXPECT_LT(std::abs(local.x), 0.8f) << pilot.describe();
            EXPECT_GT(glm::dot(bus.root->forward(), stop.forward()), 0.99f);
        }
    }
}

}  // namespace
}  // namespace citybus::testing
