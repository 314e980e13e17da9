#pragma once
#include "platform/engine.h"

namespace citybus {

// A parking sensor of a stop or a destination: col1 holds while the bus's body is inside it.
class col1trigger : public Behaviour<col1trigger> {
public:
    bool col1 = false;

    static void describe(Describe<col1trigger>& d);
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace citybus
