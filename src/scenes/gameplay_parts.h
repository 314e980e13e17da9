#pragma once
// What the builders of the "GamePlay" scene hand to each other: plain structs of references, so the
// wiring in gameplay_scene.cpp is explicit. Each builder keeps its own struct.

#include <memory>
#include <string>
#include <vector>

#include "platform/kits/traffic/traffic_network.h"
#include "platform/kits/vehicle/vehicle_camera.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/scene_manager.h"
#include "scenes/buses/bus_builder.h"
#include "scenes/city/city_builder.h"

namespace citybus {

// The city, the five buses and what the world around them needs: the chase camera, the sun and the
// scene's render settings.
struct GameplayWorld {
    CityParts city;
    std::vector<BusParts> buses;          // index = bus number ("carpref"); Bus<n> parked at SpawnPoint<n>
    Ref<SceneObject> camera;              // "MainCamera": Camera, AudioListener and VehicleCamera
    Ref<VehicleCamera> vehicle_camera;    // follows Bus0 until the bus spawner picks the player's bus
    Ref<Light> sun;                       // "Sun", directional (WeatherSystem.directionlight)
    Ref<RenderSettings> render_settings;  // on "Environment": fog, ambient, sky "sky"
    // The roads' navigation mesh, installed for the scene; null if its build failed.
    std::shared_ptr<NavMesh> nav_mesh;
    // The roads' lanes and junctions as the traffic kit drives them.
    std::shared_ptr<const TrafficNetwork> traffic_network;
};

// Names of the sky material and of the reflection cubemaps of the day's phases.
inline constexpr const char* kSkyMaterial = "sky";
inline constexpr const char* kReflectionDay = "reflection_day";
inline constexpr const char* kReflectionSundown = "reflection_sundown";
inline constexpr const char* kReflectionNight = "reflection_night";

// Builds the city from the map file and the buses over several steps, while the navigation mesh of
// the roads builds on a worker thread; installs the mesh before the last step. Yields 0 to 1. `out`
// must outlive the steps.
BuildSteps build_city_and_buses(GameplayWorld& out, std::string map_path = default_city_map_path());

}  // namespace citybus
