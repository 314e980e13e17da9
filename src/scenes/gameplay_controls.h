#pragma once
// Keys and gamepads of the driving scene: they work the driving panel's buttons (DeviceControls).
// Built last, on the interface, the jobs and the bus kit, which make the buttons.

#include "hud/device_controls.h"
#include "scenes/gameplay_buskit.h"
#include "scenes/gameplay_missions.h"
#include "scenes/gameplay_ui.h"

namespace citybus {

Ref<DeviceControls> build_device_controls(GamePlayUi& ui, GameplayMissions& missions, GameplayBusKit& kit);

}  // namespace citybus
