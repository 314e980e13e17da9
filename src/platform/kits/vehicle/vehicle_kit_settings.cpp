/*
 * Holds the one settings instance, built on the first call.
 */
#include "platform/kits/vehicle/vehicle_kit_settings.h"

namespace citybus {

VehicleKitSettings& vehicle_kit_settings() {
    static VehicleKitSettings settings;
    return settings;
}

}  // namespace citybus
