/*
 * Eases a light towards its lit level or zero in fixed steps, following the low beam of a
 * controller found by walking up the parents.
 */
#include "platform/kits/vehicle/vehicle_light.h"

#include <cmath>

#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/render/light.h"

namespace citybus {

CITYBUS_COMPONENT(VehicleLight);

void VehicleLight::describe(Describe<VehicleLight>& d) {
    d.field("vehicle", &VehicleLight::vehicle)
        .field("onIntensity", &VehicleLight::onIntensity)
        .field("fadeSpeed", &VehicleLight::fadeSpeed);
}

VehicleController* vehicle_of(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto* v = o->get_component<VehicleController>()) return v;
    return nullptr;
}

void VehicleLight::FixedUpdate() {
    Light* light = get_component<Light>();
    if (!light) return;
    if (!vehicle) vehicle = vehicle_of(object());
    VehicleController* v = vehicle.get();
    const float goal = v && v->lowBeam ? std::max(onIntensity, 0.0f) : 0.0f;
    const float dt = engine().time().fixed_delta_time;
    // At the default speed a 0.02 s step closes 16% of the gap; the clamp keeps a long step from
    // overshooting.
    float i = light->intensity + (goal - light->intensity) * clamp01(dt * fadeSpeed);
    // Easing alone only approaches the goal, so the last thousandth is snapped.
    if (std::abs(goal - i) < 1e-3f) i = goal;
    light->intensity = i;
}

}  // namespace citybus
