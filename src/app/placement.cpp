#include "app/placement.h"

#include "platform/physics/rigidbody.h"
#include "platform/scene_object.h"

namespace citybus {

void place_at_rest(SceneObject& object, const Vec3& position, const Quat& rotation) {
    // A body on the object arrives at rest; anything else simply moves.
    if (auto* body = object.get_component<Rigidbody>()) {
        body->teleport(position, rotation);
        return;
    }
    object.set_pose(position, rotation);
}

}  // namespace citybus
