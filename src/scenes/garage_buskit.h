#pragma once
// The garage's showroom camera: the chase camera round the showroom floor, where the bus on show
// stands, held at its starting angle by garagecamstart.

#include "bus/garagecamstart.h"
#include "platform/kits/vehicle/vehicle_camera.h"

namespace citybus {

struct GarageCamera {
    Ref<SceneObject> showroom;  // "Showroom": the point the camera turns round
    Ref<VehicleCamera> camera;
    Ref<garagecamstart> start;
};

GarageCamera build_garage_camera();

}  // namespace citybus
