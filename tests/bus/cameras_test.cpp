#include <gtest/gtest.h>

#include "bus/cameraset.h"
#include "bus/camerazoom.h"
#include "bus/garagecamstart.h"
#include "bus/look_at.h"
#include "platform/input/input.h"
#include "platform/kits/vehicle/touch_drag.h"
#include "platform/kits/vehicle/vehicle_camera.h"

namespace citybus::testing {
namespace {

// Counts how often its object is switched on and off once the scene runs.
class SwitchCount : public Behaviour<SwitchCount> {
public:
    int on = 0, off = 0;
    static void describe(Describe<SwitchCount>&) {}
    void OnEnable() override { ++on; }
    void OnDisable() override { ++off; }
};

// The chase camera with nothing to follow: it keeps still, so only the game's components move it.
struct CameraBench {
    CameraBench() {
        SceneObject& cam = e.create_object("camera");
        chase = cam.add_component<VehicleCamera>();
        chase->tpsMinFov = 50;
        chase->tpsMaxFov = 70;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) e.frame(0.02);
    }
    Engine e;
    Ref<VehicleCamera> chase;
};

// Pinch zoom: two fingers on the drag area; the drag area and the controls' flags as the scene binds them.
struct ZoomBench : CameraBench {
    ZoomBench() {
        drag = e.create_object("drag").add_component<TouchDrag>();
        auto& z = chase->object().add_component<camerazoom>();
        z.dragcode = drag;
        z.CAMCODE = chase;
        z.minzoom = 10;
        z.maxzoom = 20;
        zoom = z;
        step();  // start: the camera's range is 50..70
    }
    Input& in() { return e.system<Input>(); }
    // Two fingers `spread` pixels apart around the screen's middle; `shift` slides both, so they move
    // even when the spread stays.
    void fingers(float spread, float shift = 0) {
        Vec2 a{640 - spread / 2 + shift, 360}, b{640 + spread / 2 + shift, 360};
        if (!down) {
            in().touch_down(0, a);
            in().touch_down(1, b);
            drag->pointerDown();
            down = true;
        } else {
            in().touch_move(0, a);
            in().touch_move(1, b);
        }
        step();
    }
    float min_fov() const { return chase->tpsMinFov; }
    Ref<TouchDrag> drag;
    Ref<camerazoom> zoom;
    bool down = false;
};

TEST(CameraZoom, TakesTheCamerasRangeAtStart) {
    ZoomBench b;
    EXPECT_FLOAT_EQ(b.zoom->startminfov, 50);
    EXPECT_FALSE(b.zoom->oneshotbool);
}

TEST(CameraZoom, ASpread250PixelsWiderLowersTheMinimumOneDegreeAStepWhileBothFingersMove) {
    ZoomBench b;
    b.fingers(100);     // the fingers land
    b.fingers(100, 1);  // the pinch begins at a spread of 100: no change yet
    EXPECT_TRUE(b.zoom->oneshotbool);
    EXPECT_FLOAT_EQ(b.min_fov(), 50);
    for (int i = 1; i <= 4; ++i) {
        b.fingers(350, i % 2 ? 2.f : 3.f);
        EXPECT_NEAR(b.min_fov(), 50 - i, 1e-4) << "step " << i;
        EXPECT_NEAR(b.chase->tpsMaxFov, b.min_fov() + 20, 1e-4);
    }
    // Fingers resting on the screen change nothing.
    b.step(3);
    EXPECT_NEAR(b.min_fov(), 46, 1e-4);
    // Closer than at the start widens the view again.
    b.fingers(50, 1);
    EXPECT_NEAR(b.min_fov(), 46.2f, 1e-4);
}

TEST(CameraZoom, TheMinimumStaysBetween30And60HoweverLongThePinch) {
    for (float spread : {900.f, 20.f}) {
        SCOPED_TRACE(spread);
        ZoomBench b;
        b.fingers(400);
        b.fingers(400, 1);
        for (int i = 0; i < 200; ++i) {
            b.fingers(spread, i % 2 ? 1.f : 2.f);
            ASSERT_GE(b.min_fov(), 30 - 1e-4);
            ASSERT_LE(b.min_fov(), 60 + 1e-4);
        }
        EXPECT_NEAR(b.min_fov(), spread > 400 ? 30 : 60, 1e-4);
        // The limits hold the minimum only: the maximum keeps the unclamped minimum plus the range.
        const float shot = (spread - 400) / 250;
        EXPECT_NEAR(b.chase->tpsMaxFov, (spread > 400 ? 30 : 60) - shot + 20, 1e-3);
    }
}

TEST(CameraZoom, AControlPressStopsTheZoomAndForgetsThePinchsStart) {
    ZoomBench b;
    b.fingers(100);
    b.fingers(100, 1);
    b.fingers(350, 2);
    ASSERT_NEAR(b.min_fov(), 49, 1e-4);
    b.zoom->call("gaspushac");
    b.fingers(350, 3);
    EXPECT_FALSE(b.zoom->oneshotbool);
    EXPECT_NEAR(b.min_fov(), 49, 1e-4);
    b.zoom->call("gaspushkapa");
    // The pinch starts again from the spread of now, so the same spread changes nothing.
    b.fingers(350, 2);
    b.fingers(350, 3);
    EXPECT_TRUE(b.zoom->oneshotbool);
    EXPECT_NEAR(b.min_fov(), 49, 1e-4);

    for (const char* control : {"brake", "handbrake", "left", "right"}) {
        SCOPED_TRACE(control);
        ASSERT_TRUE(b.zoom->call(std::string(control) + "pushac"));
        b.fingers(600, 1);
        EXPECT_FALSE(b.zoom->oneshotbool);
        EXPECT_NEAR(b.min_fov(), 49, 1e-4);
        ASSERT_TRUE(b.zoom->call(std::string(control) + "pushkapa"));
    }
}

TEST(CameraZoom, ThreeFingersOrAReleasedAreaChangeNothing) {
    ZoomBench b;
    b.fingers(100);
    b.fingers(100, 1);
    b.in().touch_down(2, {100, 100});
    b.fingers(600, 2);
    b.fingers(600, 3);
    EXPECT_FLOAT_EQ(b.min_fov(), 50);
    b.in().touch_up(2, {100, 100});
    b.step();
    b.drag->pointerUp();
    b.fingers(600, 2);
    b.fingers(700, 3);
    EXPECT_FALSE(b.zoom->oneshotbool);
    EXPECT_FLOAT_EQ(b.min_fov(), 50);
}

TEST(CameraZoom, ALiftedFingerEndsThePinch) {
    ZoomBench b;
    b.fingers(100);
    b.fingers(100, 1);
    b.fingers(350, 2);
    ASSERT_TRUE(b.zoom->oneshotbool);
    b.in().touch_up(1, {800, 360});
    b.step();
    EXPECT_FALSE(b.zoom->oneshotbool);
    EXPECT_NEAR(b.min_fov(), 49, 1e-4);
}

// The cab: driver figure, mirror and in-bus minimap around the chase camera.
struct CabBench : CameraBench {
    CabBench() {
        chase->orbitMaxY = 45;
        driver = &e.create_object("driver");
        mirror = &e.create_object("mirror");
        minimap = &e.create_object("minimap");
        for (SceneObject* o : {driver, mirror, minimap}) counts.push_back(&o->add_component<SwitchCount>());
        // Wired before it comes to life, as a scene builds it.
        chase->object().set_active(false);
        auto& s = chase->object().add_component<cameraset>();
        s.tpsdist = 16;
        s.tpsheigh = 4.5f;
        s.tpspitch = 11;
        s.hoodx = 0.2f;
        s.hoody = -0.1f;
        s.hoodmaxorbity = 70;
        s.drivercharacter = *driver;
        s.hoodmirror = *mirror;
        s.minimapincar = *minimap;
        set = s;
        chase->object().set_active(true);
    }
    Ref<cameraset> set;
    SceneObject *driver, *mirror, *minimap;
    std::vector<SwitchCount*> counts;
};

TEST(CameraSet, AppliesTheGamesValuesAndHidesTheMirrorASecondIn) {
    CabBench b;
    b.step();
    EXPECT_EQ(b.set->camcode.get(), b.chase.get());
    EXPECT_FALSE(b.minimap->active_self()) << "hidden at creation";
    EXPECT_FLOAT_EQ(b.chase->tpsDistance, 16);
    EXPECT_FLOAT_EQ(b.chase->tpsHeight, 4.5f);
    EXPECT_FLOAT_EQ(b.chase->tpsPitch, 11);
    EXPECT_FLOAT_EQ(b.chase->hoodOffsetX, 0.2f);
    EXPECT_FLOAT_EQ(b.chase->hoodOffsetY, -0.1f);
    EXPECT_TRUE(b.set->cameraok);
    EXPECT_TRUE(b.mirror->active_self());
    b.step(48);
    EXPECT_TRUE(b.mirror->active_self());
    b.step(4);
    EXPECT_FALSE(b.mirror->active_self());
    // Cleared, the values are applied once more on the next step.
    b.chase->tpsDistance = 3;
    b.set->cameraok = false;
    b.step();
    EXPECT_FLOAT_EQ(b.chase->tpsDistance, 16);
    EXPECT_TRUE(b.set->cameraok);
}

TEST(CameraSet, TheHoodViewSwitchesTheCabOncePerChange) {
    CabBench b;
    b.step(60);
    for (SwitchCount* c : b.counts) c->on = c->off = 0;
    b.chase->changeCamera();
    ASSERT_TRUE(b.chase->hoodView);
    b.step(10);
    EXPECT_FALSE(b.driver->active_self());
    EXPECT_TRUE(b.mirror->active_self());
    EXPECT_TRUE(b.minimap->active_self());
    EXPECT_FLOAT_EQ(b.chase->orbitMaxY, 70);
    EXPECT_EQ(b.counts[0]->off, 1);
    EXPECT_EQ(b.counts[1]->on, 1);
    EXPECT_EQ(b.counts[2]->on, 1);

    b.chase->changeCamera();
    b.step(10);
    EXPECT_TRUE(b.driver->active_self());
    EXPECT_FALSE(b.mirror->active_self());
    EXPECT_FALSE(b.minimap->active_self());
    EXPECT_FLOAT_EQ(b.chase->orbitMaxY, 45);
    EXPECT_EQ(b.counts[0]->on, 1);
    EXPECT_EQ(b.counts[1]->off, 1);
    EXPECT_EQ(b.counts[2]->off, 1);
}

TEST(CameraSet, EnteringTheHoodViewBeforeASecondKeepsTheMirror) {
    CabBench b;
    b.step(10);
    b.chase->changeCamera();
    b.step(60);
    EXPECT_TRUE(b.mirror->active_self()) << "the pending hide was cancelled";
}

TEST(GarageCamStart, HoldsTheStartAngleAndResetsToItASecondIn) {
    Engine e;
    SceneObject& bus = e.create_object("bus");  // heading 0
    SceneObject& cam = e.create_object("camera");
    cam.set_active(false);
    auto& chase = cam.add_component<VehicleCamera>();
    chase.target = bus;
    chase.tpsPitch = 8;
    auto& start = cam.add_component<garagecamstart>();
    start.cameracode = chase;
    cam.set_active(true);
    EXPECT_EQ(chase.tpsStartRotation, Vec3(-15, 195, 0)) << "at creation";
    e.frame(0.02);
    EXPECT_NEAR(chase.orbitX, -165, 1e-3) << "the camera's own start takes it";
    // Whatever moves the angle, the next step puts it back.
    chase.tpsStartRotation = Vec3(0);
    chase.orbitX = 5;
    e.frame(0.02);
    EXPECT_EQ(chase.tpsStartRotation, Vec3(-15, 195, 0));
    for (int i = 0; i < 46; ++i) e.frame(0.02);
    EXPECT_FLOAT_EQ(chase.orbitX, 5) << "no reset before the second";
    for (int i = 0; i < 4; ++i) e.frame(0.02);
    // The reset turns the view to 195 degrees round the bus and 15 up, whatever the orbit was.
    EXPECT_NEAR(chase.orbitX, -165, 1e-3);
    EXPECT_NEAR(chase.orbitY, -15 - 8, 1e-3);
}

TEST(LookAt, TurnsTowardsTheCameraOrTarget) {
    Engine e;
    SceneObject& cam = e.create_object("camera");
    cam.set_tag("MainCamera");
    cam.set_position({10, 5, 10});
    SceneObject& sign = e.create_object("sign");
    sign.set_position({0, 5, 0});
    sign.add_component<LookAt>();
    SceneObject& other = e.create_object("other");
    other.set_position({0, 0, -20});
    SceneObject& icon = e.create_object("icon");
    icon.set_position({0, 20, 0});
    icon.add_component<LookAt>().target = other;
    SceneObject& onit = e.create_object("onit");
    onit.set_position({10, 5, 10});
    onit.set_rotation(euler(0, 30, 0));
    onit.add_component<LookAt>();
    e.frame(0.02);
    EXPECT_NEAR(glm::distance(sign.forward(), glm::normalize(Vec3(1, 0, 1))), 0, 1e-4);
    EXPECT_NEAR(glm::dot(sign.up(), kUp), 1, 1e-4) << "upright";
    EXPECT_NEAR(glm::distance(icon.forward(), glm::normalize(Vec3(0, -20, -20))), 0, 1e-4);
    EXPECT_NEAR(glm::distance(onit.forward(), euler(0, 30, 0) * kForward), 0, 1e-5) << "at the camera: kept";
    cam.set_position({-10, 5, 0});
    e.frame(0.02);
    EXPECT_NEAR(glm::distance(sign.forward(), Vec3(-1, 0, 0)), 0, 1e-4);
}

}  // namespace
}  // namespace citybus::testing
