#include "bus/look_at.h"

namespace citybus {

CITYBUS_COMPONENT(LookAt);

void LookAt::describe(Describe<LookAt>& d) { d.field("target", &LookAt::target); }

void LookAt::Start() {
    if (!target) target = engine().find_with_tag("MainCamera");
}

void LookAt::FixedUpdate() {
    SceneObject* t = target.get();
    if (!t) return;
    Vec3 to = t->position() - object().position();
    // Standing on the target itself there is no way to face it.
    if (glm::length(to) < 1e-5f) return;
    object().set_rotation(look_rotation(to, kUp));
}

}  // namespace citybus
