#pragma once
// The navigation mesh of a scene's road network, built with Recast from the road surfaces and queried
// with Detour. A build touches no engine state, so it may run on a worker thread; queries run on the
// main thread only (Detour's query keeps its search state in the mesh).

#include <DetourNavMesh.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

class dtNavMeshQuery;
class dtQueryFilter;

namespace citybus {

// Road surfaces as a triangle soup: world positions in metres (y up) and three vertex indices per
// triangle.
struct NavGeometry {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    int triangle_count() const { return static_cast<int>(triangles.size() / 3); }
};

struct NavMeshSettings {
    // 0.5 m cells: a 7 m lane pair is 14 cells wide, 10 after the agent's 1 m is taken off each side.
    float cell_size = 0.5f;
    float cell_height = 0.2f;
    // A bus only has to keep to the road, not to its lane.
    float agent_radius = 1.0f;
    // Clearance under bridges and gantries.
    float agent_height = 3.0f;
    // Steps between road pieces that were authored a little apart.
    float agent_max_climb = 0.6f;
    float agent_max_slope = 35.0f;  // degrees
    // Cells per tile side; tiles are built in parallel. 0 builds the map as one tile.
    int tile_size = 512;
    // Worker threads for the tiles; 0 = as many as the machine has, up to 8.
    int threads = 0;
    // Side lengths in cells of the smallest island kept and of regions merged into their neighbours;
    // large merges leave about one polygon per street and crossing, which keeps path searches short.
    int region_min_size = 8;
    int region_merge_size = 100;
    float edge_max_error = 1.3f;  // cells
    float edge_max_length = 0;    // metres, 0 = no limit
    // Height samples inside polygons, metres apart (0 = heights at polygon corners only).
    float detail_sample_distance = 6.0f;
    float detail_max_error = 1.0f;  // metres
    // Half size of the box in which a start or target off the mesh is moved onto it.
    Vec3 snap_extents{10.0f, 8.0f, 10.0f};
};

// A path kept between queries: its corners and the polygon corridor they were found in, so that a
// query with the same target from a point further along the same corridor skips the search.
class NavPath {
  public:
    // First corner at the (snapped) start, last at the (snapped) target; empty when there is no path.
    const std::vector<Vec3>& corners() const { return m_corners; }
    bool empty() const { return m_corners.empty(); }
    void clear();

  private:
    friend class NavMesh;
    std::vector<Vec3> m_corners;
    std::vector<dtPolyRef> m_polys;
    uint64_t m_mesh_serial = 0;
};

// A box the search must keep out of (the polygons it overlaps are skipped), oriented by `rotation`
// about its centre.
struct NavAvoidBox {
    Vec3 center{0};
    Vec3 half_extents{1};
    Quat rotation{1, 0, 0, 0};
};

class NavMesh;

struct NavMeshBuildResult {
    std::shared_ptr<NavMesh> mesh;  // null when the build failed
    std::string error;              // why it failed
};

class NavMesh {
  public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds the mesh; safe on any thread, logs nothing (the caller reports `error`). `progress`, if
    // given, is raised from 0 to 1 as tiles finish; `cancel`, if given and set, ends the build early.
    static NavMeshBuildResult build(const NavGeometry& geometry, const NavMeshSettings& settings = {},
                                    std::atomic<float>* progress = nullptr,
                                    const std::atomic<bool>* cancel = nullptr);

    // Corner points of the path from start to end as Detour's straight path gives them. Start and end
    // off the mesh are moved onto it within the snap box; empty when either is too far or the end
    // cannot be reached.
    std::vector<Vec3> find_path(const Vec3& start, const Vec3& end);
    // The same into a kept path, reusing its corridor when it still leads from start to end. False
    // (and an empty path) when there is no path.
    bool update_path(NavPath& path, const Vec3& start, const Vec3& end);
    // A path that keeps out of the polygons the given boxes overlap, except for the start's and end's
    // own (a vehicle that cannot turn on the spot keeps out of the road behind it).
    std::vector<Vec3> find_path_avoiding(const Vec3& start, const Vec3& end, const std::vector<NavAvoidBox>& avoid);

    // The closest point on the mesh within the snap box (or the given half extents).
    std::optional<Vec3> nearest_point(const Vec3& p);
    std::optional<Vec3> nearest_point(const Vec3& p, const Vec3& half_extents);
    // True when p lies over a polygon of the mesh and within `height_tolerance` of its surface.
    bool is_on_mesh(const Vec3& p, float height_tolerance = 0.5f);

    // The walkable surface as triangles (the polygons' detail triangles), for example to build a
    // narrower mesh for a wider vehicle from it.
    NavGeometry surface() const;
    const NavMeshSettings& settings() const { return m_settings; }
    int tile_count() const { return m_tiles; }
    int polygon_count() const { return m_polygons; }
    // Changes with every mesh built, so kept paths know when they came from another mesh.
    uint64_t serial() const { return m_serial; }

  private:
    NavMesh() = default;
    dtPolyRef snap(const Vec3& p, const Vec3& half_extents, float* out);

    NavMeshSettings m_settings;
    dtNavMesh* m_mesh = nullptr;
    dtNavMeshQuery* m_query = nullptr;
    std::unique_ptr<dtQueryFilter> m_filter;
    std::vector<dtPolyRef> m_scratch_polys;
    std::vector<Vec3> m_scratch_points;
    int m_tiles = 0;
    int m_polygons = 0;
    uint64_t m_serial = 0;
};

}  // namespace citybus
