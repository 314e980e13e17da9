#pragma once
// The driving scene's jobs: the board and the bus spawner, the pick-up stop template with its waiting
// passengers, the destination with its leaving passengers, the shared references, the engine key and
// cruise control, the route and guide lines, the passenger and map cameras, and what each bus needs
// to carry a job (doors, driver, companion). Built on the city, the buses and the interface.

#include "missions/car_manager.h"
#include "missions/finish.h"
#include "missions/finish_canvas.h"
#include "missions/mission_system.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"
#include "scenes/gameplay_parts.h"
#include "scenes/gameplay_ui.h"

namespace citybus {

struct GameplayMissions {
    Ref<VehicleSceneManager> vehicles;  // the scene's player vehicle
    Ref<MissionSystem> board;
    Ref<CarManager> spawner;
    Ref<SceneObject> stop_template;  // the pick-up stop (jobtrigger)
    Ref<SceneObject> destination;    // tagged "Finish"
    Ref<Finish> finish;
    Ref<FinishCanvas> result;
    Ref<SceneObject> route_line;  // tagged "linerenderer"
    Ref<Button> cruisebutton;
    // The corners of the roads' box on the ground, for the big map.
    Vec3 map_min{0}, map_max{0};
};

// Waiting and leaving passengers of a job.
inline constexpr int kBoardingPassengers = 4;
inline constexpr int kLeavingPassengers = 3;
// Layers the map camera shows: the route and guide lines, and the map's roads and icons.
inline constexpr int kMapLineLayer = 10;
inline constexpr int kMapLayer = 11;
// Marks drawn on the big map alone, big enough to see over the whole city.
inline constexpr int kBigMapLayer = 12;
// What no camera at street level shows.
inline constexpr int kMapLayers = (1 << kMapLineLayer) | (1 << kMapLayer) | (1 << kBigMapLayer);

GameplayMissions build_gameplay_missions(GameplayWorld& world, GamePlayUi& ui);

}  // namespace citybus
