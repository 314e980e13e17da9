#pragma once
// The garage's showroom camera is held at its starting angle by garagecamstart.

#include "bus/garagecamstart.h"
#include "platform/kits/vehicle/vehicle_camera.h"

namespace citybus {

// Puts garagecamstart on the showroom's chase camera.
Ref<garagecamstart> build_garage_camera(VehicleCamera& camera);

}  // namespace citybus
