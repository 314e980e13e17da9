/*
 * Copies the emission setting of this object's emitter to particleac on every fixed step, if both
 * are there.
 */
#include "bus/particletwo.h"

namespace citybus {

CITYBUS_COMPONENT(particletwo);

void particletwo::describe(Describe<particletwo>& d) { d.field("particleac", &particletwo::particleac); }

void particletwo::FixedUpdate() {
    ParticleEmitter* own = get_component<ParticleEmitter>();
    ParticleEmitter* copy = particleac.get();
    if (own && copy) copy->emission = own->emission;
}

}  // namespace citybus
