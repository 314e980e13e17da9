#include "platform/audio/audio_listener.h"
#include "platform/navigation/nav_mesh_build.h"
#include "platform/navigation/navigation_system.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "scenes/city/city_lanes.h"
#include "scenes/gameplay_parts.h"

namespace citybus {

namespace {

void build_environment(GameplayWorld& out) {
    Engine& e = engine();
    SceneObject& sun = e.create_object("Sun");
    sun.set_rotation(euler(50, -35, 0));
    auto& light = sun.add_component<Light>();
    light.type = LightType::Directional;
    light.color = {1, 0.96f, 0.88f, 1};
    light.intensity = 1.1f;
    out.sun = light;

    auto sky = Material::get(kSkyMaterial);
    sky->shader = "skybox";
    sky->set_float("_BlendMode", 0);
    sky->set_float("_Blend", 0);
    sky->set_float("_Rotation", 0);
    SceneObject& environment = e.create_object("Environment");
    auto& rs = environment.add_component<RenderSettings>();
    rs.fog = true;
    rs.fogColor = Color::rgba255(234, 197, 145);
    rs.fogDensity = 0.0022f;
    rs.ambientLight = Color::rgba255(92, 96, 104);
    rs.skybox = kSkyMaterial;
    rs.customReflection = kReflectionDay;
    out.render_settings = rs;

    SceneObject& camera = e.create_object("MainCamera");
    camera.set_tag("MainCamera");
    auto& cam = camera.add_component<Camera>();
    cam.farClipPlane = 1600;
    cam.nearClipPlane = 0.3f;
    camera.add_component<AudioListener>();
    auto& chase = camera.add_component<VehicleCamera>();
    if (!out.buses.empty()) {
        SceneObject& bus = *out.buses[0].root;
        chase.target = bus;
        camera.set_pose(bus.transform_point({0, chase.tpsHeight, -chase.tpsDistance}), bus.rotation());
    }
    out.camera = camera;
    out.vehicle_camera = chase;
}

}  // namespace

BuildSteps build_city_and_buses(GameplayWorld& out, std::string map_path) {
    CityLayout layout = load_city_layout(map_path);
    // The roads' navigation mesh builds on a worker while the city's objects are made here.
    std::shared_ptr<NavMeshBuild> nav = NavMeshBuild::start(layout.nav_geometry());
    out.traffic_network = std::make_shared<const TrafficNetwork>(city_traffic_network(layout));
    co_yield 0.02f;

    BuildSteps city = build_city(layout, out.city);
    while (city.step()) co_yield 0.02f + 0.83f * city.progress();

    out.buses = build_buses();
    // Each waits at a start marker of its own until the bus spawner takes the player's.
    for (BusParts& bus : out.buses) {
        const SceneObject& at = *out.city.spawn_points[bus.number % out.city.spawn_points.size()];
        bus.root->set_pose(at.position(), at.rotation());
    }
    co_yield 0.92f;

    build_environment(out);
    // The load waits here for whatever is left of the mesh, so the scene never starts without it and
    // a run takes the same frames however fast the worker was.
    out.nav_mesh = nav->mesh();
    if (out.nav_mesh) engine().system<NavigationSystem>().install(out.nav_mesh);
    co_yield 1.0f;
}

}  // namespace citybus
