// The five buses: every part the game looks up by tag or wires by reference is there, on the right
// side of the bus, and each bus drives, turns and dips to the kerb on its own wheels.

#include "scenes/buses/bus_builder.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_names.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "scenes/buses/wheel_visual.h"
#include "scenes/city/city_layout.h"

namespace citybus {
namespace {

void tagged_below(SceneObject& o, std::multimap<std::string, SceneObject*>& out) {
    out.emplace(o.tag(), &o);
    for (SceneObject* c : o.children()) tagged_below(*c, out);
}

SceneObject* only(const std::multimap<std::string, SceneObject*>& tags, const std::string& tag) {
    if (tags.count(tag) != 1) return nullptr;
    return tags.find(tag)->second;
}

Vec3 local_of(const BusParts& bus, const SceneObject& part) {
    return bus.root->inverse_transform_point(part.position());
}

TEST(Buses, EveryBusHasItsTaggedParts) {
    Engine engine;
    register_game_clips();
    std::vector<BusParts> buses = build_buses();
    ASSERT_EQ(buses.size(), 5u);
    for (const BusParts& bus : buses) {
        SCOPED_TRACE("Bus" + std::to_string(bus.number));
        EXPECT_EQ(bus.root->name(), "Bus" + std::to_string(bus.number));
        std::multimap<std::string, SceneObject*> tags;
        tagged_below(*bus.root, tags);
        const float rear = kBusFront - bus_length(bus.number);

        // The passengers' markers: the door and its trigger on the right, the rear-door points out on
        // the sidewalk side, behind the front door.
        SceneObject* front_door = only(tags, "frontdoor");
        ASSERT_TRUE(front_door);
        EXPECT_EQ(front_door, bus.front_door.get());
        auto* volume = front_door->get_component<BoxCollider>();
        ASSERT_TRUE(volume);
        EXPECT_TRUE(volume->isTrigger);
        const Vec3 door = local_of(bus, *front_door);
        EXPECT_GT(door.x, kBusHalfWidth - 0.1f);
        EXPECT_NEAR(door.z, kFrontDoorZ, 0.01f);
        // It reaches a metre past the kerb of a stop.
        EXPECT_GE(door.x + volume->center.x + volume->size.x / 2, kStopKerbOffset + 1.0f);
        EXPECT_LE(door.x + volume->center.x - volume->size.x / 2, kBusHalfWidth);
        for (const char* tag : {"frontlook", "rearlook", "reardoor", "fuelcube", "fuelcube2", "navigator"})
            EXPECT_TRUE(only(tags, tag)) << tag;
        if (!only(tags, "rearlook") || !only(tags, "reardoor") || !only(tags, "fuelcube") ||
            !only(tags, "fuelcube2"))
            continue;
        EXPECT_LT(local_of(bus, *only(tags, "frontlook")).x, door.x);
        const Vec3 rear_door = local_of(bus, *only(tags, "reardoor"));
        EXPECT_GT(rear_door.x, kStopKerbOffset);
        EXPECT_LT(rear_door.z, kFrontDoorZ - 2);
        EXPECT_GT(rear_door.z, rear);
        EXPECT_GT(local_of(bus, *only(tags, "rearlook")).x, rear_door.x);
        EXPECT_LT(local_of(bus, *only(tags, "fuelcube")).x, 0);
        EXPECT_GT(local_of(bus, *only(tags, "fuelcube2")).x, 0);
        SceneObject* navigator = only(tags, "navigator");
        EXPECT_TRUE(navigator->get_component<NavMeshAgent>());
        EXPECT_EQ(navigator->parent(), bus.root.get());
        EXPECT_EQ(navigator->local_position(), Vec3(0));

        // The body: heavy, low, and a collider named "carcol" that is solid.
        EXPECT_GE(bus.body->mass, 8000);
        EXPECT_LE(bus.body->mass, 18000);
        EXPECT_LT(bus.body->centerOfMass.y, 1.0f);
        ASSERT_TRUE(bus.carcol);
        EXPECT_EQ(bus.carcol->name(), "carcol");
        auto* carcol = bus.carcol->get_component<BoxCollider>();
        ASSERT_TRUE(carcol);
        EXPECT_FALSE(carcol->isTrigger);
        EXPECT_NEAR(carcol->size.z, bus_length(bus.number), 0.01f);

        // Wheels: the right-hand front and rear ones are the door's, and the controller drives them.
        ASSERT_TRUE(bus.wheels.size() == 4 || bus.wheels.size() == 6);
        const Vec3 fr = local_of(bus, bus.wheel_front_right->object());
        const Vec3 rr = local_of(bus, bus.wheel_rear_right->object());
        EXPECT_GT(fr.x, 0);
        EXPECT_GT(rr.x, 0);
        for (const auto& w : bus.wheels) EXPECT_LE(local_of(bus, w->object()).z, fr.z + 1e-4f);
        EXPECT_LT(rr.z, 0);
        const auto& vc = *bus.controller;
        ASSERT_EQ(vc.frontWheels.size(), 2u);
        EXPECT_TRUE(vc.frontWheels[1] == bus.wheel_front_right.get() ||
                    vc.frontWheels[0] == bus.wheel_front_right.get());
        EXPECT_NE(std::find(bus.wheels.begin(), bus.wheels.end(), bus.wheel_rear_right), bus.wheels.end());
        ASSERT_EQ(vc.rearWheels.size(), 2u);
        for (const auto& w : vc.rearWheels) EXPECT_LT(local_of(bus, w->object()).z, 0);
        ASSERT_EQ(bus.wheel_meshes.size(), bus.wheels.size());
        for (size_t i = 0; i < bus.wheels.size(); ++i)
            EXPECT_EQ(bus.wheel_meshes[i]->get_component<WheelVisual>()->wheel, bus.wheels[i]);

        // Figures.
        EXPECT_GE(bus.passengers.size(), 8u);
        for (const auto& p : bus.passengers) {
            const Vec3 at = local_of(bus, *p);
            EXPECT_LT(std::abs(at.x), kBusHalfWidth);
            EXPECT_GT(at.z, rear);
            EXPECT_LT(at.z, kBusFront);
        }
        ASSERT_TRUE(bus.companion);
        EXPECT_EQ(bus.companion_animator->controller, "companion");
        ASSERT_TRUE(bus.driver_animator);
        EXPECT_EQ(bus.driver_animator->controller, "driver");
        bus.driver_animator->set_float("steer", 0.4f);
        EXPECT_FLOAT_EQ(bus.driver_animator->get_float("steer"), 0.4f);
        ASSERT_TRUE(bus.animator->controller_data());
        EXPECT_EQ(bus.animator->controller, "bus");
        EXPECT_GE(bus.animator->controller_data()->state_index("opendoor"), 0);
        EXPECT_GE(bus.animator->controller_data()->state_index("closedoor"), 0);

        // Sounds, lights and the cab's eye.
        const std::pair<const Ref<AudioSource>*, const char*> sounds[] = {
            {&bus.engine_sound, "engine"},
            {&bus.engine_high_off, "engine_high_off"},
            {&bus.door_open_sound, "door_open"},
            {&bus.door_close_sound, "door_close"}};
        for (auto [source, clip] : sounds) {
            ASSERT_TRUE(*source) << clip;
            EXPECT_EQ((*source)->clip, clip);
            EXPECT_TRUE(AudioClip::find(clip)) << clip;
        }
        EXPECT_EQ(vc.engineSound, bus.engine_sound);
        EXPECT_EQ(vc.engineSoundHighOff, bus.engine_high_off);
        ASSERT_EQ(bus.headlight_lights.size(), 2u);
        for (const auto& l : bus.headlight_lights) {
            EXPECT_EQ(l->type, LightType::Spot);
            EXPECT_GT(glm::dot(l->object().forward(), bus.root->forward()), 0.9f);
        }
        EXPECT_EQ(local_of(bus, *bus.hood_camera), vc.hoodCameraPoint);
        EXPECT_LT(vc.hoodCameraPoint.x, 0);  // the driver sits on the left
    }
    // Not one log line: every clip, set-up and parameter was known.
    for (const LogLine& l : engine.log().lines()) ADD_FAILURE() << l.text;
}

// The buses differ: lengths from a midi to an articulated one, a tall double-decker.
TEST(Buses, TheFiveDiffer) {
    Engine engine;
    std::vector<BusParts> buses = build_buses();
    std::vector<float> lengths;
    for (int n = 0; n < kBusCount; ++n) lengths.push_back(bus_length(n));
    EXPECT_NEAR(lengths[0], 12, 0.01f);
    EXPECT_GE(*std::max_element(lengths.begin(), lengths.end()), 16);
    EXPECT_LE(*std::min_element(lengths.begin(), lengths.end()), 9.5f);
    float tallest = 0;
    for (const BusParts& b : buses)
        tallest = std::max(tallest, b.carcol->get_component<BoxCollider>()->size.y + 0.5f);
    EXPECT_GE(tallest, 4.0f);
    for (size_t i = 0; i < buses.size(); ++i)
        for (size_t j = i + 1; j < buses.size(); ++j) EXPECT_NE(buses[i].paint, buses[j].paint);
}

struct FlatGround {
    Engine engine;
    FlatGround() {
        SceneObject& g = engine.create_object("ground");
        g.set_position({0, -1, 0});
        g.add_component<BoxCollider>().size = {3000, 2, 3000};
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 50); ++i) engine.frame(0.02);
    }
};

float heading(const SceneObject& o) { return std::atan2(o.forward().x, o.forward().z); }

// Each bus, alone on flat ground: it stands level on all its wheels, drives off, turns and keeps
// upright; its wheel meshes follow the wheels.
TEST(Buses, EveryBusDrivesAndTurns) {
    for (int n = 0; n < kBusCount; ++n) {
        SCOPED_TRACE("Bus" + std::to_string(n));
        FlatGround world;
        BusParts bus = build_bus(n);
        world.run(2);
        for (const auto& w : bus.wheels) EXPECT_TRUE(w->isGrounded);
        EXPECT_GT(bus.root->up().y, 0.999f);
        EXPECT_NEAR(bus.root->position().y, 0, 0.05f);
        bus.controller->drive({1, 0, 0, 0});
        world.run(8);
        EXPECT_GT(bus.controller->speed, 25);
        const float before = heading(*bus.root);
        bus.controller->drive({0.5f, 0, 1, 0});
        world.run(5);
        float turned = std::abs(heading(*bus.root) - before);
        if (turned > 3.14159f) turned = 2 * 3.14159f - turned;
        EXPECT_GT(turned, glm::radians(45.0f));
        EXPECT_GT(bus.root->up().y, 0.95f);
        for (size_t i = 0; i < bus.wheels.size(); ++i) {
            Vec3 p;
            Quat q;
            bus.wheels[i]->get_world_pose(p, q);
            EXPECT_LT(distance(bus.wheel_meshes[i]->position(), p), 1e-3f);
        }
    }
}

// The door's dip: shortening the front-right and rear-right suspensions lowers the kerb side.
TEST(Buses, TheDoorWheelsLowerTheKerbSide) {
    for (int n = 0; n < kBusCount; ++n) {
        SCOPED_TRACE("Bus" + std::to_string(n));
        FlatGround world;
        BusParts bus = build_bus(n);
        world.run(2);
        const float level =
            bus.root->transform_point({1.2f, 0, 0}).y - bus.root->transform_point({-1.2f, 0, 0}).y;
        EXPECT_NEAR(level, 0, 0.005f);
        bus.wheel_front_right->suspensionDistance -= 0.1f;
        bus.wheel_rear_right->suspensionDistance -= 0.1f;
        world.run(1);
        const float dipped =
            bus.root->transform_point({1.2f, 0, 0}).y - bus.root->transform_point({-1.2f, 0, 0}).y;
        EXPECT_LT(dipped, -0.03f);
    }
}

// The doors open as the animator plays "opendoor" and shut again with "closedoor".
TEST(Buses, TheDoorLeavesFollowTheDoorAnimation) {
    FlatGround world;
    BusParts bus = build_bus(0);
    world.run(0.5f);
    const Vec3 shut = bus.front_door_leaf->local_position();
    bus.animator->play("opendoor");
    world.run(1.5f);
    const Vec3 open = bus.front_door_leaf->local_position();
    EXPECT_LT(open.z, shut.z - 0.5f);  // slid back along the body
    EXPECT_GT(open.x, shut.x);         // and stands out from it
    bus.animator->play("closedoor");
    world.run(1.5f);
    EXPECT_LT(distance(bus.front_door_leaf->local_position(), shut), 1e-3f);
}

}  // namespace
}  // namespace citybus
