/*
 * Creates one DeviceControls object and hands it the buttons that the interface, the jobs and the
 * bus kit have already made.
 */
#include "scenes/gameplay_controls.h"

#include "scenes/object_kit.h"

namespace citybus {

Ref<DeviceControls> build_device_controls(GamePlayUi& ui, GameplayMissions& missions, GameplayBusKit& kit) {
    auto& d = kit::make("DeviceControls").add_component<DeviceControls>();
    d.mobil = ui.mobil;
    d.gasbutton = ui.gasbutton;
    d.brakebutton = ui.brakebutton;
    d.leftbutton = ui.leftbutton;
    d.rightbutton = ui.rightbutton;
    d.handbrakebutton = kit.handbrakebutton;
    d.enginebutton = ui.enginestart;
    d.cruisebutton = missions.cruisebutton;
    d.hornbutton = kit.hornbutton;
    d.lightsbutton = kit.lightsbutton;
    d.camerabutton = ui.changecamera;
    // The kit keeps the radio's toggle component here, so the Button is looked up on the same
    // object; without a toggle the reference stays unset.
    if (kit.radiobutton) d.radiobutton = kit.radiobutton->get_component<Button>();
    d.mapbutton = ui.bigmap;
    d.mapclosebutton = ui.bigmapclose;
    d.pausebutton = ui.pausebutton;
    d.resumebutton = ui.resumebutton;
    d.jobbuttons = ui.jobbuttons;
    d.boardclosebutton = ui.missionclose;
    d.nextbutton = ui.nextbutton;
    return d;
}

}  // namespace citybus
