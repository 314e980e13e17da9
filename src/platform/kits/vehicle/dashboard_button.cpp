/*
 * Each press looks up the vehicle, the wired one first and then the scene's player vehicle, and
 * toggles its engine; without a live component or a vehicle nothing happens.
 */
#include "platform/kits/vehicle/dashboard_button.h"

#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"

namespace citybus {

CITYBUS_COMPONENT(DashboardButton);

void DashboardButton::describe(Describe<DashboardButton>& d) {
    d.field("vehicle", &DashboardButton::vehicle).op("press", &DashboardButton::press);
}

void DashboardButton::press() {
    if (!live()) return;
    VehicleController* v = vehicle.get();
    if (!v) v = VehicleSceneManager::player_vehicle();
    if (v) v->startOrStopEngine();
}

}  // namespace citybus
