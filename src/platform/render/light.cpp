/*
 * Registers the light component and lists its settings as named fields; no lighting is calculated
 * here.
 */
#include "platform/render/light.h"

namespace citybus {

CITYBUS_COMPONENT(Light);

void Light::describe(Describe<Light>& d) {
    d.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle);
}

}  // namespace citybus
