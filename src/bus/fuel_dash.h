#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

// The fuel parts of one bus model's dashboard: the needle, an optional fill gauge and the low-fuel
// lamp. The fuel controller copies them when it finds the bus.
class FuelDash : public Behaviour<FuelDash> {
public:
    Ref<SceneObject> fueldash;     // the needle
    Ref<Image> fueldash2;          // a fill gauge
    Ref<SceneObject> lowfueldash;  // the low-fuel lamp
    bool fueldash2active = false;  // whether fueldash2 mirrors the level
    float fueldashf = 0;           // needle sweep in degrees for a full tank

    static void describe(Describe<FuelDash>& d);
    void Start() override;
};

}  // namespace citybus
