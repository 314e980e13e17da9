#include "scenes/garage_buskit.h"

#include "platform/audio/audio_listener.h"
#include "platform/render/camera.h"

namespace citybus {

GarageCamera build_garage_camera() {
    Engine& e = engine();
    GarageCamera out;
    SceneObject& showroom = e.create_object("Showroom");
    out.showroom = showroom;

    SceneObject& object = e.create_object("GarageCamera");
    object.set_tag("MainCamera");
    auto& cam = object.add_component<Camera>();
    cam.nearClipPlane = 0.3f;
    cam.farClipPlane = 200;
    cam.clearFlags = CameraClear::SolidColor;
    cam.clearColor = {0.16f, 0.17f, 0.2f, 1};
    object.add_component<AudioListener>();
    // A showroom view, closer than on the road; the start angle looks up a little, so the pivot sits
    // high enough to keep the camera above the floor.
    auto& chase = object.add_component<VehicleCamera>();
    chase.target = showroom;
    chase.tpsDistance = 10;
    chase.tpsHeight = 3.2f;
    chase.tpsPitch = 0;
    out.camera = chase;

    auto& start = object.add_component<garagecamstart>();
    start.cameracode = chase;
    out.start = start;
    return out;
}

}  // namespace citybus
