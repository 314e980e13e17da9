#pragma once
#include "platform/scene_object.h"

namespace citybus {

// Turns a passenger about its vertical axis to face `target`'s x and z at its own height.
inline void face_horizontally(SceneObject& figure, const SceneObject& target) {
    Vec3 here = figure.position();
    Vec3 there = target.position();
    Vec3 to{there.x - here.x, 0, there.z - here.z};
    if (glm::length(to) < 1e-5f) return;
    figure.set_rotation(look_rotation(glm::normalize(to)));
}

}  // namespace citybus
