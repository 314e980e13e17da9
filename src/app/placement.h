#pragma once
// Putting an object somewhere by hand (a script's `.position`, later `place-bus`): it arrives at rest,
// as if it had been standing there.

#include "platform/math.h"

namespace citybus {

class SceneObject;

void place_at_rest(SceneObject& object, const Vec3& position, const Quat& rotation);

}  // namespace citybus
