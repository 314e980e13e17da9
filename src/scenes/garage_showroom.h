#pragma once
// The garage's 3D side: a showroom (floor, turntable, walls, lights, the garage's sign), the five
// bus models standing on the turntable with only the browsed one switched on, the garage camera (a
// vehicle-kit chase camera) with its close-up anchors, the companion
// figure, the garage music and the lights of the purchase display.

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/kits/vehicle/vehicle_camera.h"
#include "scenes/buses/bus_builder.h"

namespace citybus {

struct GarageShowroom {
    std::vector<BusParts> buses;    // index = bus number; Bus0 on, the others off
    Ref<SceneObject> camera_pivot;  // what the camera follows: a point beside the bus on show
    Ref<SceneObject> camera;        // "GarageCamera": Camera, AudioListener, VehicleCamera
    Ref<VehicleCamera> vehicle_camera;
    Ref<SceneObject> spoilercam, wheelcam, platecam;  // close-up anchors
    Ref<SceneObject> companion;                       // standing beside the bus on show
    Ref<SceneObject> gamemusic, girlmusic;            // playing while switched on
    Ref<SceneObject> purchase_lights;                 // off until a purchase
};

// The starting angle of the garage camera: looking at the bus's front from its door side, a little
// from below.
inline const Vec3 kGarageCameraStart{-15, 195, 0};

GarageShowroom build_garage_showroom();

}  // namespace citybus
