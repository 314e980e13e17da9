#pragma once
#include "platform/animation/animator.h"
#include "platform/engine.h"

namespace citybus {

class VehicleController;

// Turns the driver figure's wheel and arms with the bus's steering.
class Driver : public Behaviour<Driver> {
public:
    Ref<Animator> Driveranimator;
    Ref<VehicleController> carcode;

    static void describe(Describe<Driver>& d);
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace citybus
