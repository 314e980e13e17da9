#pragma once
// On a trailer's body: hitches it to a vehicle that backs its hitch point (VehicleController::
// hitchPoint) to within attachDistance of this trailer's coupling point, with a ball joint between
// the two bodies. Once hitched `attached` is set and the cameras following that vehicle pull back.

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/physics/physics_world.h"

namespace citybus {

class VehicleController;

class TrailerLink : public Behaviour<TrailerLink> {
public:
    bool attached = false;
    Vec3 hitchPoint{0, 0.9f, 5.5f};  // the trailer's coupling point, local
    float attachDistance = 0.8f;     // m
    Ref<VehicleController> vehicle;  // the vehicle towing it, while attached

    static void describe(Describe<TrailerLink>& d);

    // Unhitches the trailer.
    void detach();

    void FixedUpdate() override;
    void OnDisable() override;

private:
    void tell_cameras(bool on);
    JointId m_joint = 0;
};

}  // namespace citybus
