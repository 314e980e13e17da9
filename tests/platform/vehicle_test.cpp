/*
 * Drives a simulated test bus in fixed 0.02 s frames and checks its speed limits, engine key,
 * brakes, suspension, sound, touch controls, camera and trailer hitch. A test typically gives the
 * controller one drive command, which stays in force until the next, lets simulated time pass, and
 * then reads the physics body or the controller. The touch tests put pedals and a steering wheel
 * in between, with a scene manager naming the vehicle they act on. Time is counted in frames, not
 * by the clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixtures.h"
#include "platform/audio/audio_clip.h"
#include "platform/kits/vehicle/dashboard_button.h"
#include "platform/kits/vehicle/mobile_controls.h"
#include "platform/kits/vehicle/touch_drag.h"
#include "platform/kits/vehicle/trailer_link.h"
#include "platform/kits/vehicle/vehicle_camera.h"
#include "platform/kits/vehicle/vehicle_kit_settings.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"
#include "platform/scene_manager.h"
#include "platform/ui/ui.h"

namespace citybus::testing {
namespace {

// A bus standing settled on the ground.
struct Yard {
    Yard() {
        // The settings outlive an engine, and a control mode chosen in an earlier test would
        // otherwise carry over into this one.
        vehicle_kit_settings() = {};
        make_ground(engine);
        bus = make_test_bus(engine, {0, 0, 0});
        steps(50);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.02);
    }
    // Rounded, not truncated: a float quotient such as 0.9 / 0.02 may land just below 45, and a
    // cast alone would then drop a frame.
    void seconds(float s) { steps(static_cast<int>(std::lround(s / 0.02f))); }
    // Speed from the body itself, not the controller's own reading.
    float kmh() const { return glm::length(bus.body->velocity()) * 3.6f; }
    Engine engine;
    TestBus bus;
};

// Inheriting the yard gives each test its own engine and bus. Some tests that loop over cases
// build a further Yard per case, so that no case starts with the speed or position the last one
// left.
class Vehicle : public ::testing::Test, public Yard {};

TEST_F(Vehicle, FullThrottleReachesTopSpeedAndNeverPassesIt) {
    for (float cap : {90.0f, 60.0f}) {
        Yard y;
        y.bus.controller->maxspeed = cap;
        y.bus.controller->drive({1, 0, 0, 0});
        float fastest = 0;
        int reached_at = -1;
        float slowest_after = 1e9f;
        for (int i = 0; i < 2500; ++i) {
            y.steps(1);
            fastest = std::max({fastest, y.kmh(), y.bus.controller->speed});
            if (reached_at < 0 && y.kmh() > cap - 0.5f) reached_at = i;
            if (reached_at >= 0) slowest_after = std::min(slowest_after, y.kmh());
        }
        SCOPED_TRACE(cap);
        ASSERT_GE(reached_at, 0) << "top speed never reached; at " << y.kmh();
        EXPECT_LE(fastest, cap);
        EXPECT_GT(slowest_after, cap - 0.5f);
        EXPECT_GT(y.bus.controller->fuelInput, 0.05f);  // holding, not coasting
    }
}

TEST_F(Vehicle, LoweringTheTopSpeedSlowsTheBusToIt) {
    bus.controller->drive({1, 0, 0, 0});
    seconds(40);
    ASSERT_GT(kmh(), 89);
    bus.controller->maxspeed = 50;
    bool under = false;
    float over_after = 0;
    for (int i = 0; i < 500; ++i) {
        steps(1);
        // under is updated after this line, so over_after ignores the slowing down itself and
        // records only frames after the bus first came to 50 or less.
        if (under) over_after = std::max(over_after, kmh());
        under = under || kmh() <= 50;
    }
    EXPECT_TRUE(under);
    EXPECT_LE(over_after, 50);
    EXPECT_GT(kmh(), 49.5f);
    // Raised again, the bus picks up speed.
    bus.controller->maxspeed = 70;
    seconds(15);
    EXPECT_GT(kmh(), 69.5f);
}

TEST_F(Vehicle, EngineKeyStopsARunningEngineAndStartsAStoppedOneAfterASecond) {
    VehicleController& c = *bus.controller;
    ASSERT_TRUE(c.engineRunning);
    c.drive({1, 0, 0, 0});
    seconds(3);
    ASSERT_GT(kmh(), 10);
    // Stopping takes effect within the call. The throttle from drive() is still held, so the zero
    // inputs come from the stopped engine and not from a released pedal.
    c.startOrStopEngine();
    EXPECT_FALSE(c.engineRunning);
    EXPECT_EQ(c.fuelInput, 0);
    EXPECT_EQ(c.throttleInput, 0);
    float before = kmh();
    seconds(2);
    EXPECT_LT(kmh(), before);
    EXPECT_EQ(c.fuelInput, 0);

    c.startOrStopEngine();
    EXPECT_TRUE(c.engineStarting);
    // The two waits bracket the one-second start: at 0.9 s the engine is still off, at 1.1 s it
    // runs. If the second press restarted the delay, the engine would still be off at 1.1 s.
    seconds(0.9f);
    EXPECT_FALSE(c.engineRunning);
    c.startOrStopEngine();  // pressed again while starting: the start goes on
    seconds(0.2f);
    EXPECT_TRUE(c.engineRunning);
    EXPECT_FALSE(c.engineStarting);
    before = kmh();
    seconds(2);
    EXPECT_GT(kmh(), before + 3);

    // Stopping cancels a start under way.
    c.stopEngine();
    c.startOrStopEngine();
    c.stopEngine();
    seconds(2);
    EXPECT_FALSE(c.engineRunning);
}

TEST_F(Vehicle, DashboardButtonWorksOnlyWhileEnabled) {
    SceneObject& ui = engine.create_object("dashboard");
    ui.add_component<VehicleSceneManager>();
    auto& key = ui.add_component<DashboardButton>();
    VehicleController& c = *bus.controller;
    key.press();
    EXPECT_FALSE(c.engineRunning);
    key.set_enabled(false);  // the fuel gauge does this on an empty tank
    key.press();
    seconds(2);
    EXPECT_FALSE(c.engineRunning);
    EXPECT_FALSE(c.engineStarting);
    key.set_enabled(true);
    EXPECT_TRUE(key.call("press"));
    EXPECT_TRUE(c.engineStarting);
    seconds(1.2f);
    EXPECT_TRUE(c.engineRunning);
    key.press();
    EXPECT_FALSE(c.engineRunning);
}

TEST_F(Vehicle, HeldBusStaysPutUnderFullThrottle) {
    // FreezePosition leaves the bus free to turn, so its root, which is not at the centre of mass,
    // may shift by up to 0.05 m as the body tips. FreezeAll allows no turning either and gets the
    // tight 0.0001 m limit.
    for (RigidbodyConstraints hold :
         {RigidbodyConstraints::FreezePosition, RigidbodyConstraints::FreezeAll}) {
        Yard y;
        Vec3 p0 = y.bus.root->position();
        Vec3 c0 = y.bus.body->world_center_of_mass();
        y.bus.body->constraints = hold;
        y.bus.controller->drive({1, 0, 0.5f, 0});
        y.seconds(3);
        SCOPED_TRACE(static_cast<int>(hold));
        // The centre of mass stays put; a bus free to turn may tip a little about it.
        EXPECT_LT(distance(y.bus.body->world_center_of_mass(), c0), 1e-4f);
        EXPECT_LT(distance(y.bus.root->position(), p0),
                  hold == RigidbodyConstraints::FreezeAll ? 1e-4f : 0.05f);
        EXPECT_LT(y.bus.controller->speed, 0.01f);
        // The drive command is still in force, so letting go must move the bus. This shows that
        // the constraint held it and not a missing drive.
        y.bus.body->constraints = RigidbodyConstraints::None;
        y.seconds(3);
        EXPECT_GT(distance(y.bus.root->position(), p0), 2.0f);
    }
}

TEST_F(Vehicle, CornersAtThirtyWithoutRollingOver) {
    VehicleController& c = *bus.controller;
    c.maxspeed = 30;
    c.drive({1, 0, 0, 0});
    seconds(12);
    ASSERT_GT(kmh(), 29);
    c.drive({1, 0, 1, 0});
    float lowest_up = 1, turned = 0;
    float heading = bus.root->euler_angles().y;
    for (int i = 0; i < 750; ++i) {
        steps(1);
        // up().y is the cosine of the lean, so the 0.97 limit below allows about 14 degrees.
        lowest_up = std::min(lowest_up, bus.root->up().y);
        float h = bus.root->euler_angles().y;
        // Headings wrap at 360, so the step is reduced to the short way round: from 359 to 1 the
        // difference is -358, which remainder turns into +2. Without it a full circle would add up
        // to about zero.
        turned += std::remainder(h - heading, 360.0f);
        heading = h;
    }
    EXPECT_GT(lowest_up, 0.97f);
    EXPECT_GT(turned, 360);  // a full circle to the right
    EXPECT_GT(kmh(), 25);
    EXPECT_GT(c.steerInput, 0.99f);
}

TEST_F(Vehicle, BrakesStopTheBusAndAFreshPressReverses) {
    VehicleController& c = *bus.controller;
    c.drive({1, 0, 0, 0});
    seconds(6);
    ASSERT_GT(kmh(), 30);
    c.drive({0, 1, 0, 0});
    seconds(6);
    EXPECT_LT(kmh(), 0.5f);
    // A held brake keeps it standing.
    seconds(3);
    EXPECT_FALSE(c.reversing);
    EXPECT_GT(c.forward_speed(), -0.5f);
    // Reverse needs the brake released and pressed again. One frame with no input lets the
    // controller see the release; without it the next command would be the same held brake.
    c.drive({});
    steps(1);
    c.drive({0, 1, 0, 0});
    seconds(6);
    EXPECT_TRUE(c.reversing);
    EXPECT_LT(c.forward_speed(), -10);
    EXPECT_LE(kmh(), c.maxReverseSpeed);
    c.drive({1, 0, 0, 0});
    seconds(4);
    EXPECT_FALSE(c.reversing);
    EXPECT_GT(c.forward_speed(), 0);
}

TEST_F(Vehicle, SuspensionDistanceSetsTheRideHeight) {
    float y0 = bus.root->position().y;
    // Height is compared with the settled start, where the test bus has a suspension distance of
    // 0.3: 0.2 must lower it by 0.1 and 0.4 raise it by 0.1. The last value is 0.3 again, so the
    // checks after the loop run at the original height.
    for (float d : {0.2f, 0.4f, 0.3f}) {
        for (WheelCollider* w : bus.wheels) w->suspensionDistance = d;
        seconds(3);
        EXPECT_NEAR(bus.root->position().y - y0, d - 0.3f, 0.01f) << d;
    }
    for (WheelCollider* w : bus.wheels) {
        EXPECT_TRUE(w->isGrounded);
        Vec3 centre;
        Quat turn;
        w->get_world_pose(centre, turn);
        EXPECT_NEAR(centre.y, w->radius, 0.01f);
        WheelHit hit;
        ASSERT_TRUE(w->get_ground_hit(hit));
        EXPECT_EQ(hit.collider->object().name(), "ground");
    }

    // A passenger stepping in: the bus, held in place at a stop, dips on its right side.
    bus.body->constraints = RigidbodyConstraints::FreezePosition;
    // Wheels 1 and 3 are on the right side. With the position frozen the body cannot sink as a
    // whole, so the shorter suspension shows as a roll, measured 1.2 m out on each side.
    for (int i : {1, 3}) bus.wheels[i]->suspensionDistance -= 0.1f;
    seconds(1);
    float right = bus.root->transform_point({1.2f, 0, 0}).y;
    float left = bus.root->transform_point({-1.2f, 0, 0}).y;
    EXPECT_LT(right, left - 0.03f);
    for (int i : {1, 3}) bus.wheels[i]->suspensionDistance += 0.1f;
    seconds(2);
    EXPECT_NEAR(bus.root->transform_point({1.2f, 0, 0}).y, bus.root->transform_point({-1.2f, 0, 0}).y, 0.01f);
}

TEST_F(Vehicle, WheelsRollWithTheBus) {
    bus.controller->drive({1, 0, 0, 0});
    seconds(5);
    // From km/h to m/s, divided by the circumference of a wheel of radius 0.5 m, times 60. At 36
    // km/h that is 10 m/s over 3.14 m, or about 191 turns a minute. The 3% margin below leaves
    // room for tyre slip.
    float expected_rpm = bus.controller->forward_speed() / 3.6f / (2 * glm::pi<float>() * 0.5f) * 60;
    for (WheelCollider* w : bus.wheels) EXPECT_NEAR(w->rpm, expected_rpm, expected_rpm * 0.03f);
    EXPECT_GT(bus.controller->engineRPM, bus.controller->minEngineRPM);
}

TEST_F(Vehicle, CannotDriveWithoutControl) {
    bus.controller->canControl = false;
    bus.controller->drive({1, 0, 1, 0});
    seconds(3);
    EXPECT_LT(kmh(), 0.1f);
    EXPECT_EQ(bus.controller->steerInput, 0);
}

TEST_F(Vehicle, EngineSoundFollowsTheRevs) {
    VehicleController& c = *bus.controller;
    AudioClip::add("engine", 2, true);
    AudioClip::add("engine high off", 2, true);
    auto& hum = bus.root->add_component<AudioSource>();
    hum.clip = "engine";
    hum.loop = true;
    auto& high = bus.root->add_component<AudioSource>();
    high.clip = "engine high off";
    high.loop = true;
    c.engineSound = &hum;
    c.engineSoundHighOff = &high;
    // Wired to a running engine, the sources start with the next step.
    c.stopEngine();
    steps(1);
    // Set directly instead of through startOrStopEngine, which would add its one-second start to
    // the wait.
    c.engineRunning = true;
    seconds(1);
    EXPECT_TRUE(hum.is_playing());
    EXPECT_TRUE(high.is_playing());
    float idle_volume = c.engineVolume, idle_pitch = c.enginePitch;
    EXPECT_GT(idle_volume, 0.2f);
    c.drive({1, 0, 0, 0});
    seconds(8);
    EXPECT_GT(c.engineVolume, idle_volume + 0.3f);
    EXPECT_GT(c.enginePitch, idle_pitch);
    EXPECT_LT(c.highOffVolume, 0.05f);
    // Off the gas at speed: the high-revolution closed-throttle sound comes up.
    c.drive({});
    seconds(0.5f);
    EXPECT_GT(c.highOffVolume, 0.1f);
    EXPECT_EQ(c.highOffPitch, c.enginePitch);
    EXPECT_EQ(high.volume, c.highOffVolume);
    EXPECT_EQ(high.pitch, c.highOffPitch);
    EXPECT_EQ(hum.volume, c.engineVolume);
    EXPECT_EQ(hum.pitch, c.enginePitch);
    c.stopEngine();
    seconds(2);
    EXPECT_LT(c.engineVolume, 0.01f);
    EXPECT_LT(c.highOffVolume, 0.01f);
    EXPECT_FALSE(hum.is_playing());
    EXPECT_FALSE(high.is_playing());
    // Clips are registered through static calls and do not belong to this engine, so they are
    // cleared for the tests that follow.
    AudioClip::remove_all();
}

// --- the player's controls ---------------------------------------------------------------------

struct Controls {
    // Builds one control set under a single root. Only the gas pedal, the two groups and the wheel
    // are handed to MobileControls by field; the brake and the left and right controls are told
    // apart by their kind string alone, so that string must match.
    explicit Controls(Engine& e) {
        SceneObject& root = e.create_object("controls");
        root.add_component<VehicleSceneManager>();
        set = &root.add_component<MobileControls>();
        auto pedal = [&](const char* kind) -> PedalInput& {
            SceneObject& o = e.create_object(kind, &root);
            auto& p = o.add_component<PedalInput>();
            p.kind = kind;
            return p;
        };
        gas = &pedal("gas");
        brake = &pedal("brake");
        // As in the driving scene, the steering controls stay live while the mode hides their buttons.
        buttons = &e.create_object("buttons", &root);
        // left and right hang under the root and not under buttons, so hiding the buttons group
        // does not switch them off.
        SceneObject& l = e.create_object("left", &root);
        left = &l.add_component<PedalInput>();
        left->kind = "left";
        SceneObject& r = e.create_object("right", &root);
        right = &r.add_component<PedalInput>();
        right->kind = "right";
        wheel_group = &e.create_object("wheel", &root);
        layout(*wheel_group, "c", 0, 0, 200, 200);
        wheel = &wheel_group->add_component<SteeringWheel>();
        set->gasButton = gas;
        set->buttonsGroup = buttons;
        set->steeringWheelGroup = wheel_group;
        set->steeringWheel = wheel;
    }
    MobileControls* set;
    PedalInput *gas, *brake, *left, *right;
    SceneObject *buttons, *wheel_group;
    SteeringWheel* wheel;
};

TEST_F(Vehicle, PlayerControlsSteerByTheChosenMode) {
    struct Case {
        int mode;
        const char* how;
        std::function<void(Controls&, Input&)> act;
        float steer;
    };
    const std::vector<Case> cases = {
        {0, "right button", [](Controls& c, Input&) { c.right->pointerDown(); }, 1},
        {0, "tilt is ignored",
         [](Controls&, Input& in) {
             in.set_tilt({0.5f, -1, 0});
         },
         0},
        {1, "tilt right",
         [](Controls&, Input& in) {
             // The expected value is the tilt less 0.05, times 2.5: 0.25 * 2.5 = 0.625. It stays
             // below 1, so a limit at full steering cannot hide a wrong factor.
             in.set_tilt({0.3f, -1, 0});
         },
         (0.3f - 0.05f) * 2.5f},
        // Their buttons are hidden in the other modes; a key or a stick still holds the controls.
        {1, "a held left control steers with tilt", [](Controls& c, Input&) { c.left->pointerDown(); }, -1},
        {2, "wheel turned a quarter clockwise",
         [](Controls& c, Input& in) {
             // The wheel's centre is at 640, 360 and the touch starts 100 to its right. The loop
             // below later moves it to 100 below the centre, a quarter turn clockwise with y
             // running downwards, and 90 of 450 degrees steers 0.2.
             in.touch_down(1, {740, 360});
             c.wheel->pointerDown();
         },
         90.0f / 450},
        {2, "a held left control steers with the wheel", [](Controls& c, Input&) { c.left->pointerDown(); },
         -1},
        {0, "half a push steers half",
         [](Controls& c, Input&) {
             c.right->pointerDown();
             c.right->amount = 0.5f;
         },
         0.5f},
    };
    for (const Case& k : cases) {
        Yard y;
        Controls controls(y.engine);
        controls.set->SetMobileController(k.mode);
        Input& in = input();
        k.act(controls, in);
        y.steps(1);
        // how is more than a label here: a mode 2 row needs the word wheel in it to get this touch
        // move. The move comes one frame after act, so the wheel has taken in the starting point
        // before the finger leaves it.
        if (k.mode == 2 && std::string(k.how).find("wheel") != std::string::npos) {
            in.touch_move(1, {640, 460});
            y.steps(1);
        }
        y.seconds(1.5f);
        EXPECT_NEAR(y.bus.controller->steerInput, k.steer, 0.02f) << k.how;
    }
}

TEST_F(Vehicle, PedalsDriveOnlyThePlayersVehicle) {
    Controls controls(engine);
    TestBus other = make_test_bus(engine, {20, 0, 0});
    steps(50);
    controls.gas->pointerDown();
    seconds(3);
    EXPECT_GT(kmh(), 10);
    EXPECT_LT(glm::length(other.body->velocity()), 0.1f);
    controls.gas->pointerUp();
    controls.brake->pointerDown();
    seconds(4);
    EXPECT_LT(kmh(), 0.5f);
    controls.brake->pointerUp();
    // A hidden pedal does not count.
    controls.gas->pointerDown();
    controls.gas->object().set_active(false);
    seconds(2);
    EXPECT_LT(kmh(), 0.5f);
    controls.gas->object().set_active(true);

    // The scene's active vehicle changes: the controls go with it.
    engine.find<VehicleSceneManager>()->set_active_vehicle(other.controller);
    // No new pointerDown is made: the press from before the pedal was hidden counts again now that
    // it is shown, and it drives the newly active bus.
    seconds(3);
    EXPECT_GT(glm::length(other.body->velocity()) * 3.6f, 10);
    EXPECT_FALSE(bus.controller->is_player_vehicle());
}

TEST_F(Vehicle, ChosenControlModeSurvivesSceneLoads) {
    // The builder is a coroutine because of its co_return, even though it never waits. Its
    // captured this is read from the lambda object, not copied into the coroutine, so the stored
    // lambda must outlive the build.
    engine.scenes().register_scene("driving", [this]() -> BuildSteps {
        SceneObject& o = engine.create_object("controls");
        SceneObject& buttons = engine.create_object("buttons", &o);
        SceneObject& wheel = engine.create_object("wheel", &o);
        auto& m = o.add_component<MobileControls>();
        m.mobileController = 1;  // what the scene is configured with
        m.buttonsGroup = &buttons;
        m.steeringWheelGroup = &wheel;
        co_return;
    });
    ASSERT_TRUE(engine.scenes().load_now("driving"));
    auto* m = engine.find<MobileControls>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mobileController, 1);  // nothing chosen yet: the scene's value
    m->SetMobileController(2);
    EXPECT_EQ(vehicle_kit_settings().mobileController, 2);
    EXPECT_TRUE(m->steeringWheelGroup->active_self());
    EXPECT_FALSE(m->buttonsGroup->active_self());

    ASSERT_TRUE(engine.scenes().load_now("driving"));
    // The load builds the scene again, so the component is looked up anew instead of keeping the
    // old pointer. The builder sets its field to 1, and the choice kept in the settings must
    // override that to 2.
    m = engine.find<MobileControls>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mobileController, 2);
    EXPECT_TRUE(m->steeringWheelGroup->active_self());

    m->SetMobileController(5);
    EXPECT_EQ(m->mobileController, 2);
    EXPECT_TRUE(engine.log().contains(
        "MobileControls: no control mode 5 (0 buttons, 1 tilt, 2 steering wheel); kept 2"));
    // A field written directly is a choice too.
    m->mobileController = 0;
    // Unlike SetMobileController, a plain write to the field is taken in by the next frame.
    steps(1);
    EXPECT_EQ(vehicle_kit_settings().mobileController, 0);
    EXPECT_TRUE(m->buttonsGroup->active_self());
    EXPECT_FALSE(m->steeringWheelGroup->active_self());
    EXPECT_TRUE(m->call("usetilt"));
    EXPECT_EQ(vehicle_kit_settings().mobileController, 1);
}

TEST_F(Vehicle, SceneManagerKeepsToALiveVehicle) {
    SceneObject& o = engine.create_object("scene");
    auto& manager = o.add_component<VehicleSceneManager>();
    TestBus second = make_test_bus(engine, {30, 0, 0});
    EXPECT_EQ(manager.active_vehicle(), bus.controller);  // unset: the first live one
    manager.activeVehicle = second.controller;
    EXPECT_EQ(manager.active_vehicle(), second.controller);
    EXPECT_EQ(VehicleSceneManager::player_vehicle(), second.controller);
    // The manager was last pointed at this bus. It must notice that the bus is gone and fall back
    // to the first live one.
    engine.destroy(*second.root);
    steps(1);
    EXPECT_EQ(manager.active_vehicle(), bus.controller);
    bus.root->set_active(false);
    EXPECT_EQ(manager.active_vehicle(), nullptr);
}

// --- camera ------------------------------------------------------------------------------------

TEST_F(Vehicle, ChaseCameraFollowsOrbitsAndSwitchesToTheHood) {
    SceneObject& cam_object = engine.create_object("camera");
    auto& cam = cam_object.add_component<VehicleCamera>();
    SceneObject& area = engine.create_object("drag area");
    auto& drag = area.add_component<TouchDrag>();
    steps(2);
    Vec3 pivot = bus.root->position() + Vec3(0, cam.tpsHeight, 0);
    EXPECT_NEAR(distance(cam_object.position(), pivot), cam.tpsDistance, 0.01f);
    EXPECT_LT(cam_object.position().z, bus.root->position().z - 10);
    EXPECT_NEAR(cam.fieldOfView, cam.tpsMinFov, 0.01f);

    // Dragging orbits round the bus; the orbit stops at its upper limit.
    Input& in = input();
    in.touch_down(4, {600, 300});
    drag.pointerDown();
    // A frame between touch and move lets the drag take its starting point. The move from 600 to
    // 700 then turns the orbit by 100 times orbitSpeed.
    steps(1);
    in.touch_move(4, {700, 300});
    steps(1);
    EXPECT_NEAR(cam.orbitX, 100 * cam.orbitSpeed, 1e-3f);
    in.touch_move(4, {700, 900});
    steps(1);
    EXPECT_EQ(cam.orbitY, cam.orbitMaxY);
    in.touch_up(4, {700, 900});
    drag.pointerUp();
    steps(1);

    // Driving widens the view, and after the drag the view swings back behind.
    bus.controller->drive({1, 0, 0, 0});
    seconds(10);
    EXPECT_GT(cam.fieldOfView, cam.tpsMinFov + 3);
    EXPECT_LE(cam.fieldOfView, cam.tpsMaxFov);
    EXPECT_LT(std::abs(cam.orbitX), 0.5f);

    // The camera button cycles to the hood view and back.
    EXPECT_TRUE(cam.call("changeCamera"));
    steps(1);
    EXPECT_TRUE(cam.hoodView);
    EXPECT_LT(distance(cam_object.position(), bus.root->transform_point(bus.controller->hoodCameraPoint)),
              0.05f);
    EXPECT_EQ(cam.fieldOfView, cam.hoodFieldOfView);
    cam.hoodOffsetX = 0.5f;
    steps(1);
    EXPECT_NEAR(distance(cam_object.position(), bus.root->transform_point(bus.controller->hoodCameraPoint)),
                0.5f, 0.05f);
    EXPECT_TRUE(cam.call("changeCamera"));
    EXPECT_FALSE(cam.hoodView);

    // reset() puts the view at its start rotation, from the bus's heading (here 0).
    bus.controller->drive({0, 1, 0, 0});
    seconds(8);
    cam.tpsStartRotation = {-15, 195, 0};
    cam.reset();
    steps(1);
    Vec3 e = cam_object.euler_angles();
    // euler_angles() reads back in 0 to 360, so the pitch of -15 is expected as 345.
    EXPECT_NEAR(e.y, 195, 0.5f);
    EXPECT_NEAR(e.x, 345, 0.5f);
}

// --- trailer -----------------------------------------------------------------------------------

TEST_F(Vehicle, TrailerHitchesWhenTheBusBacksUpToIt) {
    SceneObject& cam_object = engine.create_object("camera");
    auto& cam = cam_object.add_component<VehicleCamera>();
    SceneObject& trailer = engine.create_object("trailer");
    // The trailer's hitch point lies at z = -12.5 + 4.8 = -7.7, behind the bus at the origin, so
    // the bus has to reverse in a straight line to reach it.
    trailer.set_position({0, 0, -12.5f});
    auto& rb = trailer.add_component<Rigidbody>();
    rb.mass = 3000;
    rb.centerOfMass = {0, 0.8f, 0};
    SceneObject& box = engine.create_object("box", &trailer);
    box.set_local_position({0, 1.8f, 0});
    box.add_component<BoxCollider>().size = {2.4f, 2.4f, 8};
    for (Vec3 at : {Vec3(-1, 0.75f, 3), Vec3(1, 0.75f, 3), Vec3(-1, 0.75f, -3), Vec3(1, 0.75f, -3)}) {
        SceneObject& w = engine.create_object("wheel", &trailer);
        w.set_local_position(at);
        auto& wc = w.add_component<WheelCollider>();
        wc.spring = 120000;
        wc.damper = 10000;
    }
    auto& link = trailer.add_component<TrailerLink>();
    link.hitchPoint = {0, 0.9f, 4.8f};
    steps(50);
    EXPECT_FALSE(link.attached);

    VehicleController& c = *bus.controller;
    c.drive({0, 1, 0, 0});  // at a standstill: backs up
    // Up to 10 s of reversing, ending at the frame that couples the two.
    for (int i = 0; i < 500 && !link.attached; ++i) steps(1);
    ASSERT_TRUE(link.attached);
    EXPECT_EQ(link.vehicle.get(), &c);
    EXPECT_TRUE(cam.trailerAttached);

    c.drive({1, 0, 0, 0});
    float z0 = trailer.position().z;
    seconds(10);
    EXPECT_GT(trailer.position().z, z0 + 20);
    Vec3 hitch = bus.root->transform_point(c.hitchPoint);
    EXPECT_LT(distance(hitch, trailer.transform_point(link.hitchPoint)), 0.9f);
    EXPECT_GT(trailer.up().y, 0.95f);

    link.detach();
    EXPECT_FALSE(link.attached);
    EXPECT_FALSE(cam.trailerAttached);
    std::vector<WheelCollider*> trailer_wheels;
    trailer.get_components_in_children(trailer_wheels);
    // Braked so that the trailer does not coast along behind the bus, which still has full
    // throttle. The roots began 12.5 m apart, so more than 20 m means it was really left behind.
    for (WheelCollider* w : trailer_wheels) w->brakeTorque = 5000;
    seconds(5);
    EXPECT_GT(distance(bus.root->position(), trailer.position()), 20);
}

}  // namespace
}  // namespace citybus::testing
