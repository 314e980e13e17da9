#pragma once
// Where a map icon sits: under the map camera at a fixed height, lying flat and turned with the bus.

#include "platform/scene_object.h"

namespace citybus {

inline constexpr float kMapIconHeight = -5;

inline void follow_on_map(SceneObject& icon, const SceneObject& bus) {
    const Vec3 at = bus.position();
    icon.set_pose({at.x, kMapIconHeight, at.z}, euler(90, bus.euler_angles().y, 0));
}

}  // namespace citybus
