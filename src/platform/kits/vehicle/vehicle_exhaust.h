#pragma once
// The exhaust: the ParticleEmitter on its object smokes while the vehicle's engine runs, thicker
// with the throttle.

#include "platform/engine.h"

namespace citybus {

class VehicleController;

class VehicleExhaust : public Behaviour<VehicleExhaust> {
public:
    Ref<VehicleController> vehicle;  // unset: the controller on the nearest parent that has one
    float idleRate = 12;             // particles a second at idle
    float fullRate = 45;             // at full throttle

    static void describe(Describe<VehicleExhaust>& d);
    void FixedUpdate() override;
};

}  // namespace citybus
