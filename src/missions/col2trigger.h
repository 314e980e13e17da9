#pragma once
#include "platform/engine.h"

namespace citybus {

// A parking sensor of a stop or a destination: col2 holds while the bus's body is inside it.
class col2trigger : public Behaviour<col2trigger> {
public:
    bool col2 = false;

    static void describe(Describe<col2trigger>& d);
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace citybus
