/*
 * Flips the low beam of the current player vehicle and tints the button from that same flag.
 */
#include "scenes/lights_button.h"

#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"

namespace citybus {

CITYBUS_COMPONENT(LightsButton);

void LightsButton::describe(Describe<LightsButton>& d) {
    d.field("image", &LightsButton::image).op("press", &LightsButton::press);
}

void LightsButton::press() {
    if (VehicleController* bus = VehicleSceneManager::player_vehicle()) bus->lowBeam = !bus->lowBeam;
}

void LightsButton::Update() {
    Image* i = image.get();
    if (!i) return;
    // Read afresh each frame, so changes made outside press show too; with no bus the off colour
    // is used.
    const VehicleController* bus = VehicleSceneManager::player_vehicle();
    i->color = bus && bus->lowBeam ? on_colour() : off_colour();
}

}  // namespace citybus
