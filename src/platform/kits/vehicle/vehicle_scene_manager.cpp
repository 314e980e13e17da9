/*
 * Resolves the player's vehicle: the stored reference while it is usable, otherwise the first live
 * controller in the scene, which is then remembered.
 */
#include "platform/kits/vehicle/vehicle_scene_manager.h"

#include "platform/kits/vehicle/vehicle_controller.h"

namespace citybus {

CITYBUS_COMPONENT(VehicleSceneManager);

void VehicleSceneManager::describe(Describe<VehicleSceneManager>& d) {
    d.field("activeVehicle", &VehicleSceneManager::activeVehicle);
}

VehicleController* VehicleSceneManager::active_vehicle() {
    VehicleController* v = activeVehicle.get();
    if (v && v->live() && !v->destroying()) return v;
    v = nullptr;
    for (VehicleController* c : engine().find_all<VehicleController>())
        if (c->live()) {
            v = c;
            break;
        }
    // Stored even when null, so a later call searches again and finds a vehicle that has appeared
    // since.
    activeVehicle = v;
    return v;
}

void VehicleSceneManager::set_active_vehicle(VehicleController* vehicle) { activeVehicle = vehicle; }

VehicleController* VehicleSceneManager::player_vehicle() {
    // An existing manager decides alone: when its answer is null, the scan below does not run.
    if (auto* m = engine().find<VehicleSceneManager>()) return m->active_vehicle();
    for (VehicleController* c : engine().find_all<VehicleController>())
        if (c->live()) return c;
    return nullptr;
}

}  // namespace citybus
