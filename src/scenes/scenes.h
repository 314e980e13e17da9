#pragma once
#include "platform/scene_manager.h"

namespace citybus {

// Registers the builders of the startup scene, "Garage" and "GamePlay".
void register_scenes(SceneManager& scenes);

BuildSteps build_startup_scene();
BuildSteps build_garage_scene();
BuildSteps build_gameplay_scene();

}  // namespace citybus
