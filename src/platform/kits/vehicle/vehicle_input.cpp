#include "platform/kits/vehicle/vehicle_input.h"

#include <algorithm>

namespace citybus {

VehicleInput keyboard_input(const Input& in) {
    VehicleInput v;
    float vertical = in.axis("Vertical");
    v.throttle = std::max(vertical, 0.0f) + std::max(in.axis("Throttle"), 0.0f);
    v.brake = std::max(-vertical, 0.0f) + std::max(in.axis("Brake"), 0.0f);
    v.steer = in.axis("Horizontal");
    v.handbrake = in.key(Key::Space) ? 1.0f : 0.0f;
    return combine(v, {});
}

VehicleInput combine(const VehicleInput& a, const VehicleInput& b) {
    VehicleInput v;
    v.throttle = clamp01(a.throttle + b.throttle);
    v.brake = clamp01(a.brake + b.brake);
    v.steer = std::clamp(a.steer + b.steer, -1.0f, 1.0f);
    v.handbrake = clamp01(a.handbrake + b.handbrake);
    return v;
}

}  // namespace citybus
