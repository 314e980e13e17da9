/*
 * Looks up the vehicle anew every frame and writes its speed as text, or 0 when there is none.
 */
#include "platform/kits/vehicle/speed_display.h"

#include <cmath>

#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"

namespace citybus {

CITYBUS_COMPONENT(SpeedDisplay);

void SpeedDisplay::describe(Describe<SpeedDisplay>& d) {
    d.field("vehicles", &SpeedDisplay::vehicles).field("speedText", &SpeedDisplay::speedText);
}

std::string SpeedDisplay::label(float kmh) {
    // Negated so that NaN shows 0 as well as negative speeds; 59.9 shows 59.
    if (!(kmh > 0)) return "0";
    return std::to_string(static_cast<long long>(std::floor(kmh)));
}

void SpeedDisplay::Update() {
    if (!speedText) return;
    VehicleController* v = vehicles ? vehicles->active_vehicle() : VehicleSceneManager::player_vehicle();
    speedText->text = label(v ? v->speed : 0);
}

}  // namespace citybus
