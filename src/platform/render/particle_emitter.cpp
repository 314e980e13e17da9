/*
 * Pairs each data field of the emitter with a string name through a member pointer; a field added
 * to the class must be listed here to be described.
 */
#include "platform/render/particle_emitter.h"

namespace citybus {

CITYBUS_COMPONENT(ParticleEmitter);

void ParticleEmitter::describe(Describe<ParticleEmitter>& d) {
    d.field("emission", &ParticleEmitter::emission)
        .field("rate", &ParticleEmitter::rate)
        .field("color", &ParticleEmitter::color)
        .field("lifetime", &ParticleEmitter::lifetime)
        .field("startSize", &ParticleEmitter::startSize)
        .field("startSpeed", &ParticleEmitter::startSpeed)
        .field("material", &ParticleEmitter::material);
}

}  // namespace citybus
