#pragma once
#include "platform/engine.h"

namespace citybus {

class VehicleController;

// Clears the engine flag of the scene's first bus when the scene starts, so the bus waits for its key.
class carstop : public Behaviour<carstop> {
public:
    Ref<VehicleController> carcode;

    static void describe(Describe<carstop>& d);
    void Start() override;
};

}  // namespace citybus
