#pragma once
// A stream of small particles (exhaust smoke, a fountain). The game only switches `emission`; the
// renderer spawns `rate` particles a second while emission is on and the component is live.

#include <string>

#include "platform/engine.h"

namespace citybus {

class ParticleEmitter : public Behaviour<ParticleEmitter> {
  public:
    bool emission = true;
    float rate = 10;  // particles per second
    Color color = Color::white();
    float lifetime = 1;      // seconds a particle lasts
    float startSize = 0.2f;  // metres
    float startSpeed = 1;    // metres per second along the object's +z
    std::string material;    // name of a Material; "" for plain `color`

    static void describe(Describe<ParticleEmitter>& d);
};

}  // namespace citybus
