#pragma once
// Builds the static city of the driving scene from its layout: ground, roads, sidewalks, buildings,
// street furniture, the six mission locations, the fuel stations, the twenty level layouts and the
// traffic pool. The game's components go on these objects later, from the parts returned here.

#include <vector>

#include "platform/engine.h"
#include "platform/scene_manager.h"
#include "scenes/city/city_layout.h"

namespace citybus {

struct FuelBayParts {
    Ref<SceneObject> bay;   // "Bay<k>": the pump bay's trigger volume (FuelPoint)
    Ref<SceneObject> pump;  // the pump, on its island
    Ref<SceneObject> hose;  // "Hose" (ropeobject): its segments from the pump to the nozzle
    std::vector<Ref<SceneObject>> hose_parts;  // pump end first, nozzle last (ropesystem.ropeparts)
    Ref<SceneObject> nozzle_rest;              // where the nozzle hangs at the pump (kafabaslangic)
    Ref<SceneObject> pump_running;             // lit while the pump runs (fuelpump); off
};

struct FuelStationParts {
    Ref<SceneObject> root;    // "FuelStation<id>"
    Ref<SceneObject> area;    // the forecourt's trigger volume (Gasoline)
    Ref<SceneObject> points;  // the group of pump bays that the area shows and hides (Gasoline.points)
    std::vector<FuelBayParts> bays;
};

struct CityParts {
    Ref<SceneObject> root;  // "City"
    Ref<SceneObject> ground, roads, markings, sidewalks;
    // Index = location number. Start markers "SpawnPoint<n>" (CarManager.spawnpoints) and stop points
    // "StopPoint<n>" (MissionSystem.trailerpoints): where a bus stands, facing the driving direction.
    std::vector<Ref<SceneObject>> spawn_points;
    std::vector<Ref<SceneObject>> stop_points;
    // "JobTriggers" (MissionSystem.jobtriggers) holding "TaskTrigger<n>", each a trigger volume over
    // its location's start marker and stop point.
    Ref<SceneObject> job_triggers;
    std::vector<Ref<SceneObject>> task_triggers;  // "TaskTrigger<n>": around start marker n
    std::vector<Ref<SceneObject>> stop_triggers;  // "StopTrigger<n>": around stop point n
    // "WaitingArea<n>": the sidewalk beside a parked bus's front door, facing the same way as the stop
    // point; the passengers of a stop wait here (stop_waiting_spot() in the stop point's frame).
    std::vector<Ref<SceneObject>> waiting_areas;
    float kerb_height = 0.15f;    // of every sidewalk above the road (stop_waiting_spot takes it)
    float sidewalk_width = 4.0f;  // from the kerb to its back edge
    std::vector<FuelStationParts> fuel_stations;
    std::vector<Ref<SceneObject>> levels;  // "Level1" .. "Level20" (LevelManager.levels), built switched off
    Ref<SceneObject> traffic_pool;         // "TrafficPool" (CarManager.trafficpool)
};

// Builds the city a few hundred objects per step, yielding its share done (0 to 1). The layout must
// outlive the steps.
BuildSteps build_city(const CityLayout& layout, CityParts& out);

}  // namespace citybus
