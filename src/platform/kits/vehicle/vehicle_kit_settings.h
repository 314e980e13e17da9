#pragma once
// The vehicle kit's settings object: lives for the whole run, across scene loads (not saved).

namespace citybus {

struct VehicleKitSettings {
    // 0 on-screen buttons, 1 tilt, 2 steering wheel.
    int mobileController = 0;
    // Set once the player chose a mode in this run; until then each scene's MobileControls keeps the
    // value it was configured with.
    bool chosen = false;
};

VehicleKitSettings& vehicle_kit_settings();

}  // namespace citybus
