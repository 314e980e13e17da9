/*
 * Adds the component to the camera's own object and gives it that camera to control.
 */
#include "scenes/garage_buskit.h"

namespace citybus {

Ref<garagecamstart> build_garage_camera(VehicleCamera& camera) {
    auto& start = camera.object().add_component<garagecamstart>();
    start.cameracode = camera;
    return start;
}

}  // namespace citybus
