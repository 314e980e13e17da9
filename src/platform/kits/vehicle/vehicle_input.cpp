/*
 * Sums two demands part by part and clamps, so opposite steering cancels: 0.8 right plus 0.5 left
 * gives 0.3 right.
 */
#include "platform/kits/vehicle/vehicle_input.h"

#include <algorithm>

namespace citybus {

VehicleInput combine(const VehicleInput& a, const VehicleInput& b) {
    VehicleInput v;
    v.throttle = clamp01(a.throttle + b.throttle);
    v.brake = clamp01(a.brake + b.brake);
    v.steer = std::clamp(a.steer + b.steer, -1.0f, 1.0f);
    v.handbrake = clamp01(a.handbrake + b.handbrake);
    return v;
}

}  // namespace citybus
