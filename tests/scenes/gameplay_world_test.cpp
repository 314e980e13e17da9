// The city and the buses as the "GamePlay" scene holds them: the named objects the game wires, the
// world around them, a load that moves its bar, and a bus parked on each stop point that stands on
// its wheels at the kerb, where a waiting passenger walks into its front-door trigger.

#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "platform/navigation/navigation_system.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene_manager.h"
#include "scenes/gameplay_parts.h"
#include "scenes/scene_names.h"
#include "scenes/scenes.h"
#include "state/level_manager.h"

namespace citybus {
namespace {

// A passenger that walks at 1.2 m/s towards a point and notes when it steps into the front door.
class WalkingPassenger : public Behaviour<WalkingPassenger> {
public:
    Vec3 target{0};
    bool reached_door = false;
    static void describe(Describe<WalkingPassenger>&) {}
    void FixedUpdate() override {
        Vec3 p = object().position();
        Vec3 to = Vec3(target.x, p.y, target.z) - p;
        const float step = 1.2f * 0.02f;
        if (glm::length(to) > step) object().set_position(p + glm::normalize(to) * step);
    }
    void OnTriggerEnter(Collider& other) override {
        reached_door = reached_door || other.object().tag() == "frontdoor";
    }
};

class GameplayWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildSteps steps = build_city_and_buses(world);
        while (steps.step()) {
        }
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 50); ++i) engine.frame(0.02);
    }
    static bool box_contains(const BoxCollider& box, const Vec3& world_point, float margin = 0) {
        const Vec3 local = box.object().inverse_transform_point(world_point) - box.center;
        const Vec3 half = box.size * 0.5f + Vec3(margin);
        return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
    }

    Engine engine;
    GameplayWorld world;
};

TEST_F(GameplayWorldTest, TheSceneHoldsTheLocationsStationsLayoutsAndBuses) {
    const CityParts& city = world.city;
    ASSERT_EQ(city.spawn_points.size(), 6u);
    ASSERT_EQ(city.stop_points.size(), 6u);
    ASSERT_EQ(city.task_triggers.size(), 6u);
    ASSERT_EQ(city.waiting_areas.size(), 6u);
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE("location " + std::to_string(n));
        const std::string k = std::to_string(n);
        EXPECT_EQ(city.spawn_points[n]->name(), "SpawnPoint" + k);
        EXPECT_EQ(city.stop_points[n]->name(), "StopPoint" + k);
        EXPECT_EQ(engine.find_object("StopPoint" + k), city.stop_points[n].get());
        EXPECT_EQ(city.task_triggers[n]->name(), "TaskTrigger" + k);
        EXPECT_EQ(city.task_triggers[n]->parent(), city.job_triggers.get());
        auto* volume = city.task_triggers[n]->get_component<BoxCollider>();
        ASSERT_TRUE(volume);
        EXPECT_TRUE(volume->isTrigger);
        for (float z : {kBusFront, kBusLongestRear})
            EXPECT_TRUE(box_contains(*volume, city.spawn_points[n]->transform_point({0, 1.5f, z})));
        EXPECT_EQ(city.stop_triggers[n]->name(), "StopTrigger" + k);
        EXPECT_EQ(city.stop_triggers[n]->parent(), city.job_triggers.get());
        auto* at_stop = city.stop_triggers[n]->get_component<BoxCollider>();
        ASSERT_TRUE(at_stop);
        EXPECT_TRUE(at_stop->isTrigger);
        for (float z : {kBusFront, kBusLongestRear})
            EXPECT_TRUE(box_contains(*at_stop, city.stop_points[n]->transform_point({0, 1.5f, z})));
    }
    EXPECT_EQ(city.job_triggers->name(), "JobTriggers");

    ASSERT_GE(city.fuel_stations.size(), 2u);
    for (const FuelStationParts& f : city.fuel_stations) {
        auto* area = f.area->get_component<BoxCollider>();
        ASSERT_TRUE(area);
        EXPECT_TRUE(area->isTrigger);
        ASSERT_GE(f.bays.size(), 1u);
        for (const FuelBayParts& bay : f.bays) {
            EXPECT_EQ(bay.bay->parent(), f.points.get());
            ASSERT_TRUE(bay.bay->get_component<BoxCollider>());
            EXPECT_TRUE(bay.bay->get_component<BoxCollider>()->isTrigger);
            EXPECT_TRUE(box_contains(*area, bay.bay->position()));
            ASSERT_TRUE(bay.pump->get_component<BoxCollider>());
            EXPECT_FALSE(bay.pump->get_component<BoxCollider>()->isTrigger);
            EXPECT_GE(bay.hose_parts.size(), 2u);
            EXPECT_LT(distance(bay.hose_parts.back()->position(), bay.nozzle_rest->position()), 0.1f);
            EXPECT_FALSE(bay.pump_running->active_self());
        }
    }

    ASSERT_EQ(city.levels.size(), 20u);
    for (int n = 0; n < 20; ++n) {
        const SceneObject& level = *city.levels[n];
        EXPECT_EQ(level.name(), "Level" + std::to_string(n + 1));
        EXPECT_FALSE(level.active_self());
        int solid = 0;
        for (SceneObject* prop : level.children()) solid += prop->get_component<Collider>() != nullptr;
        EXPECT_GT(solid, 0) << level.name();
    }
    ASSERT_TRUE(city.traffic_pool);
    EXPECT_EQ(city.traffic_pool->name(), "TrafficPool");
    EXPECT_EQ(city.traffic_pool->parent(), nullptr);

    // Roads, sidewalks and ground are solid and drawn.
    for (const Ref<SceneObject>& s : {city.roads, city.sidewalks, city.ground}) {
        auto* mesh = s->get_component<MeshCollider>();
        ASSERT_TRUE(mesh) << s->name();
        EXPECT_GT(mesh->indices.size(), 0u);
        ASSERT_TRUE(s->get_component<MeshRenderer>());
    }
    std::string problem;
    EXPECT_TRUE(city.roads->get_component<MeshRenderer>()->mesh->valid(&problem)) << problem;
    EXPECT_TRUE(city.markings->get_component<MeshRenderer>()->mesh->valid(&problem)) << problem;

    ASSERT_EQ(world.buses.size(), 5u);
    for (const BusParts& bus : world.buses) {
        EXPECT_EQ(bus.root->parent(), nullptr);
        EXPECT_LT(distance(bus.root->position(), city.spawn_points[bus.number]->position()), 1e-3f);
    }
}

TEST_F(GameplayWorldTest, TheWorldAroundHasItsCameraSunSkyAndRoads) {
    ASSERT_TRUE(world.camera);
    EXPECT_EQ(engine.find_with_tag("MainCamera"), world.camera.get());
    EXPECT_EQ(Camera::main(), world.camera->get_component<Camera>());
    EXPECT_EQ(world.vehicle_camera->target, world.buses[0].root);
    EXPECT_EQ(world.sun->type, LightType::Directional);
    EXPECT_TRUE(world.render_settings->fog);
    EXPECT_EQ(world.render_settings->skybox, "sky");
    auto sky = world.render_settings->skybox_material();
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->shader, "skybox");
    EXPECT_TRUE(sky->has_float("_BlendMode") && sky->has_float("_Blend") && sky->has_float("_Rotation"));
    ASSERT_TRUE(world.nav_mesh);
    EXPECT_EQ(engine.system<NavigationSystem>().mesh(), world.nav_mesh.get());
    // The bus's agent finds its way across the city.
    auto& agent = *world.buses[0].agent;
    EXPECT_TRUE(agent.setDestination(world.city.stop_points[4]->position()));
    EXPECT_GE(agent.corner_count(), 3);
    EXPECT_TRUE(engine.log().lines().empty()) << engine.log().lines()[0].text;
}

TEST(GameplayScene, TheLoadingBarMovesWhileTheCityBuilds) {
    Engine engine;
    register_scenes(engine.scenes());
    auto load = engine.scenes().load_async(kGamePlayScene);
    ASSERT_TRUE(load);
    std::vector<float> seen;
    for (int frame = 0; frame < 600 && !load->done(); ++frame) {
        engine.frame(1.0 / 60);
        if (seen.empty() || load->progress() != seen.back()) seen.push_back(load->progress());
    }
    ASSERT_TRUE(load->done());
    EXPECT_GE(seen.size(), 8u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0f);
    auto* levels = engine.find<LevelManager>();
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->levels.size(), 20u);
    for (int n = 0; n < 20; ++n) EXPECT_EQ(levels->levels[n]->name(), "Level" + std::to_string(n + 1));
    EXPECT_TRUE(engine.system<NavigationSystem>().mesh());
    // "openlevels" is 0 in a fresh store: the first layout is the one on.
    engine.frame(1.0 / 60);
    EXPECT_TRUE(levels->levels[0]->active_in_hierarchy());
    EXPECT_FALSE(levels->levels[1]->active_in_hierarchy());
}

// Every bus on every stop point: at rest it stands level on its wheels where it was put, with the
// kerb beside its door, and a passenger walking from the farthest waiting spot towards the door
// steps into the front-door trigger.
TEST_F(GameplayWorldTest, ABusOnEveryStopStandsAtTheKerbForItsPassengers) {
    for (const BusParts& bus : world.buses) bus.root->set_active(false);
    for (const BusParts& bus : world.buses) {
        bus.root->set_active(true);
        for (int n = 0; n < 6; ++n) {
            SCOPED_TRACE("Bus" + std::to_string(bus.number) + " at stop point " + std::to_string(n));
            const SceneObject& stop = *world.city.stop_points[n];
            bus.body->teleport(stop.position(), stop.rotation());
            run(2);
            for (const auto& w : bus.wheels) EXPECT_TRUE(w->isGrounded);
            EXPECT_GT(glm::dot(bus.root->up(), kUp), 0.998f);
            EXPECT_LT(glm::length(Vec2(bus.root->position().x - stop.position().x,
                                       bus.root->position().z - stop.position().z)),
                      0.05f);
            EXPECT_NEAR(bus.root->position().y, stop.position().y, 0.05f);
            EXPECT_GT(glm::dot(bus.root->forward(), stop.forward()), 0.9995f);

            const Vec3 spot =
                stop.transform_point(stop_waiting_spot(kWaitingSpots - 1, world.city.kerb_height));
            SceneObject& passenger = engine.create_object("passenger");
            passenger.set_position(spot + Vec3(0, 0.05f, 0));
            passenger.add_component<Rigidbody>().isKinematic = true;
            auto& capsule = passenger.add_component<CapsuleCollider>();
            capsule.radius = 0.25f;
            capsule.height = 1.7f;
            capsule.center = {0, 0.85f, 0};
            auto& walker = passenger.add_component<WalkingPassenger>();
            walker.target = bus.front_door->position();
            for (int step = 0; step < 300 && !walker.reached_door; ++step) engine.frame(0.02);
            EXPECT_TRUE(walker.reached_door);
            // It met the door on the sidewalk, before stepping down off the kerb.
            const Vec3 met = stop.inverse_transform_point(passenger.position());
            EXPECT_GT(met.x - capsule.radius, kStopKerbOffset - 0.3f) << met.x;
            engine.destroy(passenger);
        }
        bus.root->set_active(false);
    }
}

// A kerb is a step the wheels ride up, not a wall: a bus that strays across the sidewalk slowly
// climbs it and comes down off its back edge.
TEST_F(GameplayWorldTest, ABusClimbsOverTheKerbAndOffAgain) {
    for (const BusParts& bus : world.buses) bus.root->set_active(false);
    const BusParts& bus = world.buses[0];
    bus.root->set_active(true);
    // In the lane beside stop 0's waiting area, where the sidewalk is clear, turned towards it.
    const SceneObject& stop = *world.city.stop_points[0];
    bus.body->teleport(stop.transform_point({-1.5f, 0, -6}), stop.rotation() * euler(0, 25, 0));
    run(0.5f);
    bus.controller->drive({0.3f, 0, 0, 0});
    const float back_edge = kStopKerbOffset + world.city.sidewalk_width;
    float front_highest = 0, rear_highest = 0;
    auto ground_under = [](const Ref<WheelCollider>& w) {
        WheelHit hit;
        return w->get_ground_hit(hit) ? hit.point.y : -1.0f;
    };
    for (int step = 0; step < 50 * 20; ++step) {
        engine.frame(0.02);
        front_highest = std::max(front_highest, ground_under(bus.wheels[1]));
        rear_highest = std::max(rear_highest, ground_under(bus.wheels[3]));
        if (stop.inverse_transform_point(bus.wheels[0]->object().position()).x > back_edge + 0.5f) break;
    }
    // Both axles rode up onto the sidewalk; the front ones are down on the ground behind it now.
    EXPECT_GT(stop.inverse_transform_point(bus.wheels[0]->object().position()).x, back_edge + 0.5f);
    EXPECT_NEAR(front_highest, world.city.kerb_height, 0.01f);
    EXPECT_NEAR(rear_highest, world.city.kerb_height, 0.01f);
    EXPECT_LT(ground_under(bus.wheels[0]), 0.01f);
    EXPECT_GT(bus.controller->speed, 3);
    EXPECT_GT(bus.root->up().y, 0.98f);
    bus.controller->release_drive();
}

// A new job begins with a drive to the stop: every bus gets there from each start marker under its
// own power, round the bays too, and the roads also take it across the town.
TEST_F(GameplayWorldTest, EveryBusDrivesFromEachStartMarkerToItsStop) {
    struct Trip {
        int bus, from, to;
        float seconds;
    };
    std::vector<Trip> trips;
    for (int b = 0; b < kBusCount; ++b)
        for (int n = 0; n < 6; ++n) trips.push_back({b, n, n, 30});
    trips.push_back({0, 0, 4, 120});
    trips.push_back({3, 5, 2, 120});
    for (const BusParts& bus : world.buses) bus.root->set_active(false);
    for (const Trip& t : trips) {
        SCOPED_TRACE("Bus" + std::to_string(t.bus) + " from start marker " + std::to_string(t.from) +
                     " to stop point " + std::to_string(t.to));
        const BusParts& bus = world.buses[t.bus];
        const SceneObject& start = *world.city.spawn_points[t.from];
        const SceneObject& stop = *world.city.stop_points[t.to];
        bus.root->set_active(true);
        bus.body->teleport(start.position(), start.rotation());
        run(0.5f);
        Autopilot pilot(*bus.controller, *world.nav_mesh);
        ASSERT_TRUE(pilot.set_target(stop.position(), stop.rotation()));
        Autopilot::State state = Autopilot::State::Driving;
        for (int step = 0; step < t.seconds * 50 && state == Autopilot::State::Driving; ++step) {
            state = pilot.update(0.02f);
            engine.frame(0.02);
        }
        EXPECT_EQ(state, Autopilot::State::Arrived) << pilot.describe();
        const Vec3 off = stop.inverse_transform_point(bus.root->position());
        EXPECT_LT(std::abs(off.x), 0.5f);
        EXPECT_LT(std::abs(off.z), 0.5f);
        pilot.release();
        bus.root->set_active(false);
    }
}

}  // namespace
}  // namespace citybus
