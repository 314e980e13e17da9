#pragma once
#include <vector>

#include "platform/engine.h"

namespace citybus {

// On every bus model, in the garage and on the road: shows the stored rim set, spoiler and companion.
class TuneSystem : public Behaviour<TuneSystem> {
public:
    std::vector<Ref<SceneObject>> Wheels;    // element i is rim set i
    std::vector<Ref<SceneObject>> Spoilers;  // element i is spoiler i (0: none)
    Ref<SceneObject> girl;                   // the companion seated in the bus
    // The wheel pivots, set back to their local origin once the rims are on.
    std::vector<Ref<SceneObject>> WheelsPivotZero;

    static void describe(Describe<TuneSystem>& d);
    void Start() override;

    void tuneactive();
    void wheelsec();
    void spoilersec();
    void girlsec();
};

}  // namespace citybus
