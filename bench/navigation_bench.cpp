// Navigation on the synthetic city grid: 14 x 14 streets over 1.5 km square, 42 km of road, 20k
// triangles. Bars: the whole city's mesh in at most 300 ms, a path across it in at most 100 us.

#include <benchmark/benchmark.h>

#include "../tests/platform/nav_roads.h"
#include "platform/engine.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation_system.h"

namespace citybus {
namespace {

const testing::CityGrid kCity;

const NavGeometry& city_roads() {
    static const NavGeometry g = kCity.geometry();
    return g;
}

std::shared_ptr<NavMesh> city_mesh() {
    static std::shared_ptr<NavMesh> mesh = NavMesh::build(city_roads()).mesh;
    return mesh;
}

// Arg: worker threads (0 = the default, as many as the machine has up to 8).
void BM_NavMeshBuildCity(benchmark::State& state) {
    NavMeshSettings settings;
    settings.threads = static_cast<int>(state.range(0));
    std::shared_ptr<NavMesh> mesh;
    for (auto _ : state) {
        NavMeshBuildResult r = NavMesh::build(city_roads(), settings);
        if (!r.mesh) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        mesh = std::move(r.mesh);
    }
    state.counters["triangles"] = city_roads().triangle_count();
    state.counters["tiles"] = mesh->tile_count();
    state.counters["polygons"] = mesh->polygon_count();
}
BENCHMARK(BM_NavMeshBuildCity)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From one end of the city to the other, a fresh search every time.
void BM_NavMeshPathAcrossCity(benchmark::State& state) {
    auto mesh = city_mesh();
    const float s = kCity.size;
    const Vec3 ends[][2] = {
        {kCity.south_west(), kCity.north_east()},
        {{3, 0, s - 3}, {s - 3, 0, 3}},
        {{3, 0, s * 6 / 13}, {s - 3, 0, s * 7 / 13}},
    };
    const Vec3 from = ends[state.range(0)][0], to = ends[state.range(0)][1];
    size_t corners = 0;
    for (auto _ : state) {
        std::vector<Vec3> path = mesh->find_path(from, to);
        corners = path.size();
        benchmark::DoNotOptimize(path.data());
    }
    if (corners < 2) state.SkipWithError("no path across the city");
    state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_NavMeshPathAcrossCity)->ArgName("route")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The route line's every-step call: the bus drives 0.3 m along its route (15 m/s at 50 steps a
// second) and its agent asks again for the same far target.
void BM_NavMeshAgentRidingAcrossCity(benchmark::State& state) {
    Engine engine;
    engine.system<NavigationSystem>().install(city_mesh());
    auto& bus = engine.create_object("bus");
    auto& agent = engine.create_object("navigator", &bus).add_component<NavMeshAgent>();
    const Vec3 target = kCity.north_east();
    const std::vector<Vec3> route = city_mesh()->find_path(kCity.south_west(), target);
    size_t leg = 1;
    Vec3 at = route.front();
    for (auto _ : state) {
        Vec3 ahead = route[leg] - at;
        float left = glm::length(ahead);
        if (left <= 0.3f) {
            at = route[leg];
            if (++leg == route.size()) {
                leg = 1;
                at = route.front();
            }
        } else {
            at += ahead * (0.3f / left);
        }
        bus.set_position(at);
        benchmark::DoNotOptimize(agent.setDestination(target));
    }
    if (!agent.hasPath()) state.SkipWithError("the agent lost its path");
}
BENCHMARK(BM_NavMeshAgentRidingAcrossCity)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace citybus
