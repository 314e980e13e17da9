// The laid-out city, checked on the real map and on the built-in town: every start marker reaches
// every stop point along the roads, each location's start marker is a short drive before its stop,
// stops stand at the kerb with room for the waiting passengers, and nothing is built on the roads.

#include "scenes/city/city_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_map>

namespace citybus {
namespace {

// Which triangles of a surface lie over a point of the ground.
class SurfaceIndex {
public:
    explicit SurfaceIndex(const SurfaceMesh& m) : m_mesh(m) {
        for (int t = 0; t < m.triangle_count(); ++t) {
            Vec3 a = vertex(t, 0), b = vertex(t, 1), c = vertex(t, 2);
            if (std::abs(glm::cross(b - a, c - a).y) < 1e-4f) continue;  // upright: a kerb face
            Vec2 lo = glm::min(glm::min(flat(a), flat(b)), flat(c)),
                 hi = glm::max(glm::max(flat(a), flat(b)), flat(c));
            for (int x = cell(lo.x); x <= cell(hi.x); ++x)
                for (int z = cell(lo.y); z <= cell(hi.y); ++z) m_cells[key(x, z)].push_back(t);
        }
    }
    // The height of the surface over p, if some triangle covers it.
    std::optional<float> height_at(Vec2 p) const {
        auto it = m_cells.find(key(cell(p.x), cell(p.y)));
        if (it == m_cells.end()) return std::nullopt;
        for (int t : it->second) {
            Vec3 a = vertex(t, 0), b = vertex(t, 1), c = vertex(t, 2);
            Vec2 v0 = flat(b) - flat(a), v1 = flat(c) - flat(a), v2 = p - flat(a);
            float den = v0.x * v1.y - v1.x * v0.y;
            float u = (v2.x * v1.y - v1.x * v2.y) / den, v = (v0.x * v2.y - v2.x * v0.y) / den;
            if (u >= -1e-4f && v >= -1e-4f && u + v <= 1 + 1e-4f)
                return a.y + u * (b.y - a.y) + v * (c.y - a.y);
        }
        return std::nullopt;
    }
    bool covers(Vec3 p) const { return height_at({p.x, p.z}).has_value(); }

private:
    static constexpr float kCell = 8;
    static Vec2 flat(Vec3 p) { return {p.x, p.z}; }
    static int cell(float v) { return static_cast<int>(std::floor(v / kCell)); }
    static int64_t key(int x, int z) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(z); }
    Vec3 vertex(int t, int k) const { return m_mesh.vertices[m_mesh.triangles[3 * t + k]]; }
    const SurfaceMesh& m_mesh;
    std::unordered_map<int64_t, std::vector<int>> m_cells;
};

struct LaidOutCity {
    CityLayout layout;
    std::shared_ptr<NavMesh> mesh;
    std::unique_ptr<SurfaceIndex> roads, walks;
};

// Built once per map for the whole file: the navigation mesh takes a moment.
const LaidOutCity& laid_out(bool builtin) {
    static std::unique_ptr<LaidOutCity> cities[2];
    auto& c = cities[builtin];
    if (!c) {
        c = std::make_unique<LaidOutCity>();
        std::string error;
        auto map =
            builtin ? std::optional<CityMap>(builtin_town()) : read_city_map(default_city_map_path(), &error);
        EXPECT_TRUE(map) << error;
        auto layout = layout_city(*map, &error);
        EXPECT_TRUE(layout) << error;
        c->layout = std::move(*layout);
        NavMeshBuildResult r = NavMesh::build(c->layout.nav_geometry());
        EXPECT_TRUE(r.mesh) << r.error;
        c->mesh = r.mesh;
        c->roads = std::make_unique<SurfaceIndex>(c->layout.road_surface);
        c->walks = std::make_unique<SurfaceIndex>(c->layout.sidewalks);
    }
    return *c;
}

float path_length(const std::vector<Vec3>& path) {
    float length = 0;
    for (size_t i = 1; i < path.size(); ++i) length += distance(path[i - 1], path[i]);
    return length;
}

class CityLayoutTest : public ::testing::TestWithParam<bool> {};

TEST_P(CityLayoutTest, EveryStartMarkerLeadsToEveryStopOnTheRoads) {
    const LaidOutCity& c = laid_out(GetParam());
    for (const LocationLayout& from : c.layout.locations)
        for (const LocationLayout& to : c.layout.locations) {
            SCOPED_TRACE("from start marker " + std::to_string(from.number) + " to stop point " +
                         std::to_string(to.number));
            std::vector<Vec3> path = c.mesh->find_path(from.spawn_position, to.stop_position);
            ASSERT_GE(path.size(), 2u);
            EXPECT_LT(distance(path.front(), from.spawn_position), 0.5f);
            EXPECT_LT(distance(path.back(), to.stop_position), 0.5f);
            for (const Vec3& corner : path)
                EXPECT_TRUE(c.mesh->is_on_mesh(corner)) << corner.x << " " << corner.z;
            for (size_t i = 1; i < path.size(); ++i) {
                const float leg = distance(path[i - 1], path[i]);
                for (float d = 0; d <= leg; d += 1) {
                    Vec3 p = glm::mix(path[i - 1], path[i], leg > 0 ? d / leg : 0);
                    auto h = c.roads->height_at({p.x, p.z});
                    ASSERT_TRUE(h) << "off the road at " << p.x << " " << p.z;
                    EXPECT_NEAR(*h, 0, 1e-3f);
                }
            }
        }
}

TEST_P(CityLayoutTest, EachStartMarkerIsAShortDriveBeforeItsStop) {
    const LaidOutCity& c = laid_out(GetParam());
    for (const LocationLayout& L : c.layout.locations) {
        SCOPED_TRACE("location " + std::to_string(L.number));
        std::vector<Vec3> path = c.mesh->find_path(L.spawn_position, L.stop_position);
        ASSERT_GE(path.size(), 2u);
        EXPECT_GE(path_length(path), 30);
        EXPECT_LE(path_length(path), 80);
        // Ahead of the start marker, not behind it, and both face the same way.
        const Vec3 spawn_forward = L.spawn_rotation * kForward;
        EXPECT_GT(glm::dot(L.stop_position - L.spawn_position, spawn_forward), 25);
        EXPECT_GT(glm::dot(spawn_forward, L.stop_rotation * kForward), 0.99f);
        // Outside the stop's 16 m by 6 m area.
        const Vec3 local = glm::inverse(L.stop_rotation) * (L.spawn_position - L.stop_position);
        EXPECT_TRUE(std::abs(local.z) > 8 || std::abs(local.x) > 3) << local.x << " " << local.z;
        // One trigger holds a bus of any length at the start marker, the other at the stop, and
        // neither reaches the other's bus.
        for (float z : {kBusFront, kBusLongestRear})
            for (float x : {-kBusHalfWidth, kBusHalfWidth}) {
                const Vec3 at_start = L.spawn_position + L.spawn_rotation * Vec3(x, 1, z);
                const Vec3 at_stop = L.stop_position + L.stop_rotation * Vec3(x, 1, z);
                EXPECT_TRUE(L.trigger.contains(at_start)) << x << " " << z;
                EXPECT_TRUE(L.stop_trigger.contains(at_stop)) << x << " " << z;
                EXPECT_FALSE(L.trigger.contains(at_stop)) << x << " " << z;
                EXPECT_FALSE(L.stop_trigger.contains(at_start)) << x << " " << z;
            }
    }
}

// Traffic keeps right: a stop stands in the right half of its road seen in the driving direction,
// with the road under the bus, the kerb on its right and the sidewalk beyond it.
TEST_P(CityLayoutTest, StopsStandAtTheRightKerbFacingTheDrivingDirection) {
    const LaidOutCity& c = laid_out(GetParam());
    const float kerb_height = c.layout.map.kerb_height;
    for (const LocationLayout& L : c.layout.locations) {
        SCOPED_TRACE("location " + std::to_string(L.number));
        const RoadShape& road = c.layout.roads[L.road];
        const Vec3 forward = L.stop_rotation * kForward, right = L.stop_rotation * kRight;
        EXPECT_NEAR(glm::dot(forward, L.forward), 1, 1e-4f);
        const Vec2 t = road.tangent(L.stop_s);
        EXPECT_NEAR(std::abs(glm::dot(forward, Vec3(t.x, 0, t.y))), 1, 1e-3f);
        const Vec2 centre = road.point(L.stop_s);
        EXPECT_GT(glm::dot(L.stop_position - Vec3(centre.x, 0, centre.y), right), 1);
        for (float z : {kBusFront, kFrontDoorZ, 0.0f, kBusLongestRear}) {
            const Vec3 along = L.stop_position + forward * z;
            EXPECT_TRUE(c.roads->covers(along + right * (kBusHalfWidth + kKerbGap - 0.1f))) << z;
            EXPECT_TRUE(c.roads->covers(along - right * kBusHalfWidth)) << z;
            auto walk = c.walks->height_at(
                {(along + right * (kStopKerbOffset + 0.2f)).x, (along + right * (kStopKerbOffset + 0.2f)).z});
            ASSERT_TRUE(walk) << z;
            EXPECT_NEAR(*walk, kerb_height, 1e-3f);
        }
    }
}

TEST_P(CityLayoutTest, PassengersHaveRoomToWaitBesideTheFrontDoor) {
    const LaidOutCity& c = laid_out(GetParam());
    const CityLayout& city = c.layout;
    for (const LocationLayout& L : city.locations) {
        SCOPED_TRACE("location " + std::to_string(L.number));
        ASSERT_EQ(L.waiting_spots.size(), static_cast<size_t>(kWaitingSpots));
        for (const Vec3& spot : L.waiting_spots) {
            auto walk = c.walks->height_at({spot.x, spot.z});
            ASSERT_TRUE(walk);
            EXPECT_NEAR(*walk, spot.y, 1e-3f);
            EXPECT_TRUE(L.waiting_area.contains(spot));
            // Beside the door: within a few metres of it along the bus.
            const Vec3 local = glm::inverse(L.stop_rotation) * (spot - L.stop_position);
            EXPECT_LT(std::abs(local.z - kFrontDoorZ), 4);
        }
        // Nothing stands in the waiting area.
        for (const LampLayout& l : city.lamps) EXPECT_FALSE(L.waiting_area.contains(l.position, 0.5f));
        for (const TreeLayout& t : city.trees) EXPECT_FALSE(L.waiting_area.contains(t.position, 0.5f));
        EXPECT_FALSE(L.waiting_area.contains(L.sign_position, 0.5f));
        for (const Vec3& spot : L.waiting_spots) EXPECT_FALSE(L.shelter.contains(spot, 0.5f));
        for (const auto& level : city.levels)
            for (const PropLayout& p : level) {
                EXPECT_FALSE(L.waiting_area.contains(p.position, 1));
                EXPECT_FALSE(L.trigger.contains(p.position + Vec3(0, 0.5f, 0), 2)) << prop_kind_name(p.kind);
                EXPECT_FALSE(L.stop_trigger.contains(p.position + Vec3(0, 0.5f, 0), 2)) << prop_kind_name(p.kind);
            }
    }
}

TEST_P(CityLayoutTest, NothingIsBuiltOnTheRoads) {
    const LaidOutCity& c = laid_out(GetParam());
    const CityLayout& city = c.layout;
    for (const BuildingLayout& b : city.buildings)
        for (float x = -0.5f; x <= 0.5f; x += 0.125f)
            for (float z = -0.5f; z <= 0.5f; z += 0.125f) {
                const Vec3 p = b.center + Vec3(b.size.x * x, 0, b.size.z * z);
                EXPECT_FALSE(c.roads->covers(p) || c.walks->covers(p))
                    << "building at " << b.center.x << " " << b.center.z;
            }
    for (const LampLayout& l : city.lamps) EXPECT_FALSE(c.roads->covers(l.position));
    for (const TreeLayout& t : city.trees) EXPECT_FALSE(c.roads->covers(t.position));
    // Props of the layouts stand where they belong: on the road at the kerb, or on the sidewalk.
    for (const auto& level : city.levels)
        for (const PropLayout& p : level) {
            const bool walk =
                p.kind == PropKind::Benches || p.kind == PropKind::Bins || p.kind == PropKind::Planters;
            EXPECT_TRUE(walk ? c.walks->covers(p.position) : c.roads->covers(p.position))
                << prop_kind_name(p.kind);
        }
    // Pump bays lie on the forecourt, which is road surface joined to the road.
    for (const FuelLayout& f : city.fuel_stations)
        for (const FuelBayLayout& bay : f.bays) {
            EXPECT_TRUE(c.roads->covers(bay.trigger.center));
            EXPECT_TRUE(c.mesh->is_on_mesh(bay.trigger.center - Vec3(0, bay.trigger.center.y, 0)));
            EXPECT_TRUE(f.area.contains(bay.trigger.center));
        }
}

// The twenty layouts differ from each other.
TEST_P(CityLayoutTest, EveryLevelLayoutIsItsOwn) {
    const CityLayout& city = laid_out(GetParam()).layout;
    for (size_t i = 0; i < city.levels.size(); ++i)
        for (size_t j = i + 1; j < city.levels.size(); ++j) {
            bool same = city.levels[i].size() == city.levels[j].size();
            for (size_t k = 0; same && k < city.levels[i].size(); ++k)
                same = city.levels[i][k].kind == city.levels[j][k].kind &&
                       distance(city.levels[i][k].position, city.levels[j][k].position) < 1;
            EXPECT_FALSE(same) << "levels " << i + 1 << " and " << j + 1;
        }
}

INSTANTIATE_TEST_SUITE_P(Maps, CityLayoutTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BuiltInTown" : "City"; });

}  // namespace
}  // namespace citybus
