#pragma once
// What a driver asks of a vehicle in one step: the pedals, the steering and the handbrake. The
// player's controls and the autopilot both fill it; VehicleController turns it into torques.

#include "platform/input/input.h"

namespace citybus {

struct VehicleInput {
    float throttle = 0;   // gas pedal, 0..1
    float brake = 0;      // brake pedal, 0..1; pressed afresh at a standstill it drives backwards
    float steer = 0;      // -1 full left .. 1 full right
    float handbrake = 0;  // 0..1
};

// Adds two demands, each part clamped to its range.
VehicleInput combine(const VehicleInput& a, const VehicleInput& b);

}  // namespace citybus
