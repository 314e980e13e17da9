#pragma once
// The traffic kit's cars, built from primitives as templates: saloons, hatchbacks, vans and taxis in
// several colours. Each stands on the ground with its middle at the origin, facing +z, and carries a
// kinematic body with a box collider, its TrafficCar and a TrafficCarLight with the "Lights" child
// (head and tail glows) that shows after dark.

#include <vector>

#include "platform/engine.h"

namespace citybus {

std::vector<Ref<SceneObject>> build_traffic_car_templates();

}  // namespace citybus
