/*
 * Pairs the projector's fields with string names through member pointers; the names are separate
 * literals, so renaming a member leaves them unchanged.
 */
#include "platform/render/projector.h"

namespace citybus {

CITYBUS_COMPONENT(Projector);

void Projector::describe(Describe<Projector>& d) {
    d.field("aspectRatio", &Projector::aspectRatio)
        .field("fieldOfView", &Projector::fieldOfView)
        .field("nearClipPlane", &Projector::nearClipPlane)
        .field("farClipPlane", &Projector::farClipPlane)
        .field("material", &Projector::material);
}

}  // namespace citybus
