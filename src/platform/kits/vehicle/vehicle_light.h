#pragma once
// A lamp of a vehicle: fades the Light on its object in while the vehicle's low beam is on and out
// when it goes off, as a bulb warms and cools, so what watches the light sees it cross every level.

#include "platform/engine.h"

namespace citybus {

class VehicleController;

class VehicleLight : public Behaviour<VehicleLight> {
public:
    Ref<VehicleController> vehicle;  // unset: the controller on the nearest parent that has one
    float onIntensity = 1.6f;        // the light's intensity when fully on
    float fadeSpeed = 8;             // share of the remaining way covered per second

    static void describe(Describe<VehicleLight>& d);
    void FixedUpdate() override;
};

// The controller on the object or on its nearest parent that has one.
VehicleController* vehicle_of(const SceneObject& object);

}  // namespace citybus
