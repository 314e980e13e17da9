#pragma once
// A half-line from an origin along a unit direction: a tap on the screen cast into the world.

#include "platform/math.h"

namespace citybus {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 point_at(float distance) const { return origin + direction * distance; }
};

}  // namespace citybus
