// The real city: its navigation mesh, paths across it, and the cost of laying it out and building
// its objects. Bars: the whole city's mesh in at most 300 ms, a path from one end of the city to the
// other in at most 100 us.

#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "platform/navigation/nav_mesh.h"
#include "scenes/city/city_builder.h"
#include "scenes/city/city_layout.h"

namespace citybus {
namespace {

const CityLayout& city() {
    static const CityLayout layout = load_city_layout(default_city_map_path());
    return layout;
}

const NavGeometry& city_roads() {
    static const NavGeometry g = city().nav_geometry();
    return g;
}

std::shared_ptr<NavMesh> city_mesh() {
    static std::shared_ptr<NavMesh> mesh = NavMesh::build(city_roads()).mesh;
    return mesh;
}

// Arg: worker threads (0 = the default, as many as the machine has up to 8).
void BM_CityNavMeshBuild(benchmark::State& state) {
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
BENCHMARK(BM_CityNavMeshBuild)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From one end of the city to the other, a fresh search every time: the west ring's stop to the east
// ring's, the north-west corner of the ring to the south-east one, the north avenue's stop to the
// south-east street's.
void BM_CityPathAcross(benchmark::State& state) {
    auto mesh = city_mesh();
    const CityLayout& c = city();
    auto corner = [&](const char* road) {
        const RoadShape& r = c.roads[c.map.road_index(road)];
        return r.at(r.length / 2, r.half_width / 2);
    };
    const Vec3 ends[][2] = {
        {c.locations[2].stop_position, c.locations[4].stop_position},
        {corner("R22"), corner("R11")},
        {c.locations[1].spawn_position, c.locations[3].stop_position},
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
    state.counters["metres"] = distance(from, to);
}
BENCHMARK(BM_CityPathAcross)->ArgName("route")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Reading and laying out the map file (the scene's first step).
void BM_CityLayout(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(load_city_layout(default_city_map_path()).road_surface.vertices.size());
}
BENCHMARK(BM_CityLayout)->Unit(benchmark::kMillisecond);

// Making every object of the city, all steps of it.
void BM_CityObjects(benchmark::State& state) {
    size_t objects = 0;
    for (auto _ : state) {
        Engine engine;
        CityParts parts;
        BuildSteps steps = build_city(city(), parts);
        while (steps.step()) {
        }
        objects = engine.objects().size();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_CityObjects)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace citybus
