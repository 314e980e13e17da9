#pragma once
#include "platform/engine.h"
#include "platform/render/particle_emitter.h"

namespace citybus {

// A second emitter that smokes exactly when this object's emitter does.
class particletwo : public Behaviour<particletwo> {
public:
    Ref<ParticleEmitter> particleac;

    static void describe(Describe<particletwo>& d);
    void FixedUpdate() override;
};

}  // namespace citybus
