// The canopy over a fuel station is left undrawn while it stands between the camera and the top of
// the player's bus, and drawn again once it does not.
#include "world/see_through_roof.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/kits/vehicle/vehicle_controller.h"

namespace citybus {
namespace {

TEST(SeeThroughRoof, HidesOnlyWhileItStandsBetweenTheCameraAndTheBus) {
    Engine engine;
    SceneObject& canopy = engine.create_object("Canopy");
    canopy.set_position({0, 6, 0});
    auto& mesh = canopy.add_component<MeshRenderer>();
    auto& roof = canopy.add_component<SeeThroughRoof>();
    roof.halfsize = {10, 0.5f, 10};
    roof.renderers.push_back(mesh);
    SceneObject& bus = engine.create_object("Bus");
    bus.add_component<VehicleController>();
    SceneObject& camera = engine.create_object("Camera");
    camera.set_tag("MainCamera");

    struct Case {
        Vec3 camera, bus;
        bool drawn;
    };
    const Case cases[] = {
        {{0, 8, -15}, {0, 0, 0}, false},   // above the canopy, looking down at the bus under it
        {{0, 4, -15}, {0, 0, 0}, true},    // below the canopy's edge: it is in the way of nothing
        {{0, 8, 15}, {0, 0, 30}, true},    // the bus has driven out, the camera behind it
        {{0, 8, -40}, {0, 0, -25}, true},  // neither under it
    };
    for (const Case& c : cases) {
        camera.set_position(c.camera);
        bus.set_position(c.bus);
        engine.frame(1.0 / 60);
        EXPECT_EQ(mesh.enabled(), c.drawn)
            << "camera " << c.camera.y << "," << c.camera.z << " bus " << c.bus.z;
    }
}

}  // namespace
}  // namespace citybus
