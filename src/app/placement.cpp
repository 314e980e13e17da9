#include "app/placement.h"

#include "platform/scene_object.h"

namespace citybus {

void place_at_rest(SceneObject& object, const Vec3& position, const Quat& rotation) {
    // The pose change counts as a move by code, so the physics world puts a body on the object at the
    // new pose at its next step. The body's velocity must be zeroed here too: that waits for
    // Rigidbody (platform/physics), which is not in this branch yet.
    object.set_pose(position, rotation);
}

}  // namespace citybus
