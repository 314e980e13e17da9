#pragma once
// Knows the player's vehicle in the scene. `activeVehicle` is the player's VehicleController (a
// component reference, not the bus's SceneObject: take activeVehicle->object() for the bus). The
// scene may wire it; while it is unset, destroyed or switched off, the manager takes the first live
// VehicleController of the scene.

#include "platform/engine.h"

namespace citybus {

class VehicleController;

class VehicleSceneManager : public Behaviour<VehicleSceneManager> {
public:
    Ref<VehicleController> activeVehicle;

    static void describe(Describe<VehicleSceneManager>& d);

    // The live player vehicle (refreshing activeVehicle), or null when the scene has none.
    VehicleController* active_vehicle();
    void set_active_vehicle(VehicleController* vehicle);

    // The running scene's player vehicle: the live manager's, or with no manager the first live
    // VehicleController.
    static VehicleController* player_vehicle();
};

}  // namespace citybus
