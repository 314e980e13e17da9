/*
 * Turns road triangles into a tiled Detour mesh with Recast and answers path queries on it. A
 * build checks its input, derives one shared plan, sorts the triangles into tiles, builds the
 * tiles on several threads and joins them on the calling thread. A path query snaps both ends to
 * polygons, searches for a corridor of polygons between them and pulls it straight into corners.
 * Queries share the Detour query object and the scratch buffers, and avoiding boxes changes
 * polygon flags for a while, so searches on one mesh must not overlap in time.
 */
#include "platform/navigation/nav_mesh.h"

#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace citybus {

namespace {

constexpr unsigned short kRoadFlag = 1;
// Set only for the length of one find_path_avoiding call, and next to the road flag, so the
// ordinary filter still accepts the polygon.
constexpr unsigned short kAvoidFlag = 2;
// The longest corridor a search can return; a longer one comes back cut short of the target and
// counts as no path.
constexpr int kMaxPathPolys = 4096;
constexpr int kMaxCorners = 1024;

// Starts at 1 because a cleared path carries 0, which must match no mesh. Atomic, so builds
// running side by side get different numbers.
std::atomic<uint64_t> g_next_serial{1};

// Recast objects come from its own allocator, so this and the next four hand them to the matching
// free call, also on the early returns of build_tile.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// One tile's input and result, touched by a single worker while the tiles are built. The data
// buffer belongs to the job until the mesh takes it over and has to be released with dtFree. Null
// data with an empty error means there is nothing to drive on here, or the build was cancelled.
struct TileJob {
    int x = 0, y = 0;
    std::vector<int> triangles;  // indices into the soup, three per triangle
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
    std::string error;
};

// What all tiles share. Workers only read it, and its pointers look into the caller's geometry,
// which must stay unchanged until the workers have joined.
struct BuildPlan {
    rcConfig base{};
    const std::vector<Vec3>* points = nullptr;
    const float* vertices = nullptr;  // the same, as Recast reads them
    int vertex_count = 0;
    float bmin[3]{}, bmax[3]{};
    // Cells along one side of a tile, without the border; for a single tile the longer side of the
    // grid.
    int tile_cells = 0;
    bool single_tile = false;
    int max_polys_per_tile = 0;
};

// Returns the reason for refusing the geometry, or an empty string. Later steps index vertices
// without checking, so the range test has to come first; with at least one triangle whose indices
// are in range, there is also a first vertex to point at.
std::string validate(const NavGeometry& g) {
    if (g.triangles.empty()) return "no road triangles";
    if (g.triangles.size() % 3 != 0)
        return "triangle index count " + std::to_string(g.triangles.size()) + " is not a multiple of 3";
    for (size_t i = 0; i < g.vertices.size(); ++i) {
        const Vec3& v = g.vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return "vertex " + std::to_string(i) + " is not a finite point";
    }
    const int n = static_cast<int>(g.vertices.size());
    for (size_t i = 0; i < g.triangles.size(); ++i)
        if (g.triangles[i] < 0 || g.triangles[i] >= n)
            return "triangle " + std::to_string(i / 3) + " refers to vertex " +
                   std::to_string(g.triangles[i]) + " of " + std::to_string(n);
    return {};
}

// Like rcMarkWalkableTriangles, but a road piece wound the other way round is still road.
void mark_drivable(const BuildPlan& plan, float max_slope_deg, const std::vector<int>& tris,
                   std::vector<unsigned char>& areas) {
    const float min_up = std::cos(max_slope_deg / 180.0f * RC_PI);
    const std::vector<Vec3>& v = *plan.points;
    for (size_t t = 0; t < areas.size(); ++t) {
        const Vec3& a = v[tris[t * 3]];
        const Vec3 n = glm::cross(v[tris[t * 3 + 1]] - a, v[tris[t * 3 + 2]] - a);
        const float len = glm::length(n);
        // A degenerate triangle has a zero normal and stays unmarked, which also avoids dividing
        // by zero. At a 30 degree limit min_up is about 0.866, so a 20 degree ramp with 0.94
        // passes and a 40 degree one with 0.77 does not.
        if (len > 0 && std::fabs(n.y) / len > min_up) areas[t] = RC_WALKABLE_AREA;
    }
}

// One tile, the usual Recast pipeline. Road surfaces have no walls, so the ledge filter (which would
// shave every road edge) is left out; the agent radius erosion keeps the path off the kerb.
void build_tile(const BuildPlan& plan, TileJob& job) {
    // Leaves data null and error empty, which build takes as a tile to skip.
    if (job.triangles.empty()) return;
    rcContext ctx(false);
    rcConfig cfg = plan.base;
    const float tile_world = static_cast<float>(plan.tile_cells) * cfg.cs;
    if (plan.single_tile) {
        rcVcopy(cfg.bmin, plan.bmin);
        rcVcopy(cfg.bmax, plan.bmax);
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    } else {
        rcVcopy(cfg.bmin, plan.bmin);
        rcVcopy(cfg.bmax, plan.bmax);
        // The border takes in the neighbours' roads, so erosion sees a road going on past the
        // tile's edge and does not shrink it there. With 64 cells of 0.5 and a border of 5, the
        // first tile spans -2.5 to 34.5 from the origin, which is the 74 cells set below.
        cfg.bmin[0] = plan.bmin[0] + job.x * tile_world - cfg.borderSize * cfg.cs;
        cfg.bmin[2] = plan.bmin[2] + job.y * tile_world - cfg.borderSize * cfg.cs;
        cfg.bmax[0] = plan.bmin[0] + (job.x + 1) * tile_world + cfg.borderSize * cfg.cs;
        cfg.bmax[2] = plan.bmin[2] + (job.y + 1) * tile_world + cfg.borderSize * cfg.cs;
        cfg.width = cfg.tileSize + cfg.borderSize * 2;
        cfg.height = cfg.tileSize + cfg.borderSize * 2;
    }

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        job.error = "out of memory for the height field";
        return;
    }
    const int nt = static_cast<int>(job.triangles.size() / 3);
    std::vector<unsigned char> areas(nt, 0);
    mark_drivable(plan, cfg.walkableSlopeAngle, job.triangles, areas);
    if (!rcRasterizeTriangles(&ctx, plan.vertices, plan.vertex_count, job.triangles.data(), areas.data(), nt,
                              *solid, cfg.walkableClimb)) {
        job.error = "road triangles could not be rasterised";
        return;
    }
    // First steep spans within climbing height above a drivable one become drivable, then drivable
    // spans without the agent's height free above them are dropped.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        job.error = "out of memory for the compact height field";
        return;
    }
    // The compact field holds what the later steps need, so this memory goes back early while
    // other workers still hold theirs.
    solid.reset();
    // Erosion comes first because the distance field and the regions are worked out from the areas
    // it leaves.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        job.error = "road regions could not be built";
        return;
    }
    std::unique_ptr<rcContourSet, ContoursDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        job.error = "road outlines could not be built";
        return;
    }
    if (cset->nconts == 0) return;  // every road here is narrower than the bus
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        job.error = "road polygons could not be built";
        return;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        job.error = "road heights could not be sampled";
        return;
    }
    if (pmesh->npolys == 0) return;
    // Polygon numbers have to fit the bits that build left for them in a reference.
    if (pmesh->npolys > plan.max_polys_per_tile) {
        job.error = "tile " + std::to_string(job.x) + "," + std::to_string(job.y) + " has " +
                    std::to_string(pmesh->npolys) + " polygons, more than " +
                    std::to_string(plan.max_polys_per_tile);
        return;
    }
    // The filter passes only polygons that share a bit with its include flags, so without this
    // neither snapping nor searching would find them.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = kRoadFlag;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Converted back from whole cells, so the mesh records the rounded sizes: a radius of 1.0 with
    // 0.3 cells became 4 cells and is stored as 1.2.
    params.walkableHeight = cfg.walkableHeight * cfg.ch;
    params.walkableRadius = cfg.walkableRadius * cfg.cs;
    params.walkableClimb = cfg.walkableClimb * cfg.ch;
    params.tileX = job.x;
    params.tileY = job.y;
    params.tileLayer = 0;
    // Recast has already taken the border off these bounds, so neighbouring tiles meet edge to
    // edge.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &job.data, &job.size)) {
        job.error = "tile " + std::to_string(job.x) + "," + std::to_string(job.y) + " could not be packed";
        return;
    }
    // Set only once the data is packed, so the count and the buffer go together.
    job.polygons = pmesh->npolys;
}

// The fewest bits that can number n things: 1 needs 0, 5 needs 3 and 8 still needs 3.
int bits_for(int n) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    return bits;
}

}  // namespace

void NavPath::clear() {
    m_corners.clear();
    m_polys.clear();
    m_mesh_serial = 0;
}

// The query points into the mesh, so it goes first. Both calls accept null, which a failed
// allocation in build can leave here.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(m_query);
    dtFreeNavMesh(m_mesh);
}

// Returns either a mesh or an error text and blocks until its workers are done. The cancel flag is
// looked at before each tile and once after the last, so a tile already begun is finished first.
// Every failure after the tiles are built has to release the buffers that the mesh has not taken
// over.
NavMeshBuildResult NavMesh::build(const NavGeometry& geometry, const NavMeshSettings& s,
                                  std::atomic<float>* progress, const std::atomic<bool>* cancel) {
    NavMeshBuildResult result;
    if (std::string why = validate(geometry); !why.empty()) {
        result.error = why;
        return result;
    }
    // Written as negated comparisons so that NaN is refused too. A radius of 0 is allowed and
    // leaves the road edges unshrunk.
    if (!(s.cell_size > 0) || !(s.cell_height > 0) || !(s.agent_radius >= 0) || !(s.agent_height > 0)) {
        result.error = "cell sizes and agent height must be positive";
        return result;
    }

    BuildPlan plan;
    plan.points = &geometry.vertices;
    plan.vertices = &geometry.vertices[0].x;
    static_assert(sizeof(Vec3) == 3 * sizeof(float), "Recast reads the vertices as packed floats");
    plan.vertex_count = static_cast<int>(geometry.vertices.size());
    rcCalcBounds(plan.vertices, plan.vertex_count, plan.bmin, plan.bmax);
    plan.bmax[1] += s.agent_height;  // room above the highest road for its clearance

    rcConfig& cfg = plan.base;
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.agent_max_slope;
    // Rounding leans to the careful side: height and radius go up, climb goes down. A radius of
    // 1.3 with 0.5 cells becomes 3 cells, and a climb of 0.5 with 0.2 cells becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edge_max_length / cfg.cs);
    cfg.maxSimplificationError = s.edge_max_error;
    // The settings give the side of a square in cells and Recast wants an area, so 8 becomes 64.
    cfg.minRegionArea = s.region_min_size * s.region_min_size;
    cfg.mergeRegionArea = s.region_merge_size * s.region_merge_size;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Recast takes 0 or at least 0.9 of a cell here; 0 means no extra height samples.
    cfg.detailSampleDist = s.detail_sample_distance < 0.9f * cfg.cs ? 0 : s.detail_sample_distance;
    cfg.detailSampleMaxError = s.detail_max_error;

    int grid_w = 0, grid_h = 0;
    rcCalcGridSize(plan.bmin, plan.bmax, cfg.cs, &grid_w, &grid_h);
    plan.single_tile = s.tile_size <= 0;
    int tiles_x = 1, tiles_y = 1;
    if (plan.single_tile) {
        plan.tile_cells = std::max(grid_w, grid_h);
        cfg.borderSize = 0;
        // Widened before multiplying, because the product of two ints could overflow. A grid of
        // 8192 x 8192 cells is just within the limit.
        if (static_cast<long long>(grid_w) * grid_h > 64LL * 1024 * 1024) {
            result.error = "the roads span " + std::to_string(grid_w) + " x " + std::to_string(grid_h) +
                           " cells, too many for one tile";
            return result;
        }
    } else {
        plan.tile_cells = s.tile_size;
        cfg.tileSize = s.tile_size;
        // Erosion works walkableRadius cells inwards from an edge, so a border at least that wide
        // keeps the cut at its outer rim out of the tile; three cells are spare.
        cfg.borderSize = cfg.walkableRadius + 3;
        // Rounded up so that the last, partly filled tile counts: 1000 cells in tiles of 256 make
        // 4.
        tiles_x = (grid_w + s.tile_size - 1) / s.tile_size;
        tiles_y = (grid_h + s.tile_size - 1) / s.tile_size;
    }
    // Detour packs tile and polygon numbers into 22 bits of a 32-bit reference.
    const int tile_bits = bits_for(tiles_x * tiles_y);
    // Beyond 14 bits, or 16384 tiles, fewer than 8 bits would be left to number the polygons of a
    // tile.
    if (tile_bits > 14) {
        result.error = "the roads need " + std::to_string(tiles_x * tiles_y) + " tiles; use larger tiles";
        return result;
    }
    // The tiles take what they need and the polygons get the rest: 20 tiles use 5 bits, which
    // leaves 17, or 131072 polygons in each.
    const int poly_bits = 22 - tile_bits;
    plan.max_polys_per_tile = 1 << poly_bits;

    // Each tile gets the triangles whose footprint reaches into it, border included.
    std::vector<TileJob> jobs(static_cast<size_t>(tiles_x) * tiles_y);
    // Stored row by row, with a tile's y counting along world z; the sorting below uses the same
    // index.
    for (int y = 0; y < tiles_y; ++y)
        for (int x = 0; x < tiles_x; ++x) {
            jobs[static_cast<size_t>(y) * tiles_x + x].x = x;
            jobs[static_cast<size_t>(y) * tiles_x + x].y = y;
        }
    const float tile_world = plan.tile_cells * cfg.cs;
    const float border_world = cfg.borderSize * cfg.cs;
    for (int t = 0; t < geometry.triangle_count(); ++t) {
        const int* tri = &geometry.triangles[static_cast<size_t>(t) * 3];
        const Vec3& first = geometry.vertices[tri[0]];
        float lo_x = first.x, hi_x = first.x, lo_z = first.z, hi_z = first.z;
        for (int k = 1; k < 3; ++k) {
            const Vec3& v = geometry.vertices[tri[k]];
            lo_x = std::min(lo_x, v.x);
            hi_x = std::max(hi_x, v.x);
            lo_z = std::min(lo_z, v.z);
            hi_z = std::max(hi_z, v.z);
        }
        // Floor rather than a plain cast, which would round towards zero left of the origin. The
        // clamp is needed because the border reaches past the grid and the far edge can fall
        // exactly on the tile count.
        auto cell = [&](float v, float origin, int count) {
            return std::clamp(static_cast<int>(std::floor((v - origin) / tile_world)), 0, count - 1);
        };
        // With tiles 32 wide, a border of 2.5 and the origin at 0, a triangle from x 30 to 40
        // covers 27.5 to 42.5 and goes to tiles 0 and 1.
        const int x0 = cell(lo_x - border_world, plan.bmin[0], tiles_x);
        const int x1 = cell(hi_x + border_world, plan.bmin[0], tiles_x);
        const int z0 = cell(lo_z - border_world, plan.bmin[2], tiles_y);
        const int z1 = cell(hi_z + border_world, plan.bmin[2], tiles_y);
        // The rectangle round a triangle may cover tiles the triangle itself misses; that costs
        // only time, as Recast clips to the tile's bounds.
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                jobs[static_cast<size_t>(z) * tiles_x + x].triangles.insert(
                    jobs[static_cast<size_t>(z) * tiles_x + x].triangles.end(), tri, tri + 3);
    }

    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    auto work = [&] {
        for (;;) {
            // Each index is handed out once, so no two workers touch the same job and the jobs
            // need no lock.
            size_t i = next.fetch_add(1);
            if (i >= jobs.size()) return;
            // After a cancel the remaining jobs are still drawn and counted, only not built, so
            // the workers run out quickly.
            if (!(cancel && cancel->load())) build_tile(plan, jobs[i]);
            size_t n = finished.fetch_add(1) + 1;
            if (progress) progress->store(static_cast<float>(n) / static_cast<float>(jobs.size()));
        }
    };
    int threads =
        s.threads > 0 ? s.threads : std::min(8, static_cast<int>(std::thread::hardware_concurrency()));
    // The hardware count may be reported as 0, which becomes 1 here, and more threads than tiles
    // would have nothing to do.
    threads = std::clamp(threads, 1, static_cast<int>(jobs.size()));
    {
        // The calling thread works too, so the pool holds one fewer. Its threads join when the
        // block ends, and only after that may the jobs be read here.
        std::vector<std::jthread> pool;
        for (int i = 1; i < threads; ++i) pool.emplace_back(work);
        work();
    }

    // Releases the buffers the jobs still own; dtFree accepts null, which stands for an empty tile
    // or one handed over.
    auto free_tiles = [&] {
        for (auto& j : jobs) dtFree(j.data);
    };
    if (cancel && cancel->load()) {
        free_tiles();
        result.error = "cancelled";
        return result;
    }
    int polygons = 0, tiles = 0;
    for (auto& j : jobs) {
        // One failed tile fails the whole build, so a mesh never comes out with a hole where a
        // road could not be built.
        if (!j.error.empty()) {
            result.error = j.error;
            free_tiles();
            return result;
        }
        if (j.data) {
            polygons += j.polygons;
            ++tiles;
        }
    }
    // No job has a buffer here, so there is nothing to free.
    if (tiles == 0) {
        result.error = "no road is wide enough for the bus";
        return result;
    }

    // From here on the destructor releases the Detour mesh and query on an early return; the tile
    // buffers still need free_tiles until they are added.
    std::shared_ptr<NavMesh> mesh(new NavMesh);
    mesh->m_settings = s;
    mesh->m_mesh = dtAllocNavMesh();
    mesh->m_query = dtAllocNavMeshQuery();
    if (!mesh->m_mesh || !mesh->m_query) {
        free_tiles();
        result.error = "out of memory for the navigation mesh";
        return result;
    }
    dtNavMeshParams params{};
    rcVcopy(params.orig, plan.bmin);
    params.tileWidth = tile_world;
    params.tileHeight = tile_world;
    // Only tiles with data are counted, so this is at most the number the reference bits were
    // worked out for.
    params.maxTiles = tiles;
    params.maxPolys = plan.max_polys_per_tile;
    if (dtStatusFailed(mesh->m_mesh->init(&params))) {
        free_tiles();
        result.error = "the navigation mesh could not be set up";
        return result;
    }
    for (auto& j : jobs) {
        if (!j.data) continue;
        // With this flag the mesh frees the buffer itself once it has accepted the tile. A refused
        // buffer stays with the job, so it is freed here and set to null before free_tiles runs,
        // or it would be freed twice.
        if (dtStatusFailed(mesh->m_mesh->addTile(j.data, j.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(j.data);
            result.error = "tile " + std::to_string(j.x) + "," + std::to_string(j.y) + " could not be added";
            j.data = nullptr;
            free_tiles();
            return result;
        }
        j.data = nullptr;  // owned by the mesh now
    }
    // The search may visit every polygon of the city; Detour's node pool holds at most 65535.
    const int nodes = std::clamp(polygons + 64, 2048, 65535);
    // A small mesh of 1000 polygons still gets 2048 nodes, while 10000 polygons get 10064.
    if (dtStatusFailed(mesh->m_query->init(mesh->m_mesh, nodes))) {
        result.error = "the path search could not be set up";
        return result;
    }
    mesh->m_filter = std::make_unique<dtQueryFilter>();
    mesh->m_filter->setIncludeFlags(kRoadFlag);
    // The searches pass these same limits to Detour, so the buffers must never be smaller.
    mesh->m_scratch_polys.resize(kMaxPathPolys);
    mesh->m_scratch_points.resize(kMaxCorners);
    mesh->m_tiles = tiles;
    mesh->m_polygons = polygons;
    mesh->m_serial = g_next_serial.fetch_add(1);
    result.mesh = std::move(mesh);
    return result;
}

// Returns 0 both when the search fails and when no polygon lies in the box; only with a nonzero
// result does out hold a point.
dtPolyRef NavMesh::snap(const Vec3& p, const Vec3& half_extents, float* out) {
    dtPolyRef ref = 0;
    const float center[3] = {p.x, p.y, p.z};
    const float ext[3] = {half_extents.x, half_extents.y, half_extents.z};
    if (dtStatusFailed(m_query->findNearestPoly(center, ext, m_filter.get(), &ref, out))) return 0;
    return ref;
}

std::optional<Vec3> NavMesh::nearest_point(const Vec3& p) {
    return nearest_point(p, m_settings.snap_extents);
}

std::optional<Vec3> NavMesh::nearest_point(const Vec3& p, const Vec3& half_extents) {
    float out[3];
    if (!snap(p, half_extents, out)) return std::nullopt;
    return Vec3(out[0], out[1], out[2]);
}

bool NavMesh::is_on_mesh(const Vec3& p, float height_tolerance) {
    // A few centimetres of slack, so that the mesh's own edges and corners count as on it.
    constexpr float kSlack = 0.05f;
    float out[3];
    if (!snap(p, {kSlack, height_tolerance, kSlack}, out)) return false;
    const float dx = out[0] - p.x, dz = out[2] - p.z;
    // Checked again because the box search goes by the polygons' bounds and may return one whose
    // nearest point lies outside the box. A point 3 cm beside the road's edge passes, one 7 cm
    // beside it does not.
    return dx * dx + dz * dz <= kSlack * kSlack && std::fabs(out[1] - p.y) <= height_tolerance;
}

// A fresh path has no corridor to reuse, so this searches in full; the result is empty when there
// is no way.
std::vector<Vec3> NavMesh::find_path(const Vec3& start, const Vec3& end) {
    NavPath path;
    update_path(path, start, end);
    return path.m_corners;
}

// Meant for repeated calls with a moving start: the path keeps its polygon corridor, and the
// costly search runs only when that no longer fits. On failure the path is cleared, so old corners
// are not left behind.
bool NavMesh::update_path(NavPath& path, const Vec3& start, const Vec3& end) {
    float from[3], to[3];
    const dtPolyRef start_ref = snap(start, m_settings.snap_extents, from);
    const dtPolyRef end_ref = start_ref ? snap(end, m_settings.snap_extents, to) : 0;
    if (!start_ref || !end_ref) {
        path.clear();
        return false;
    }

    // Same target polygon and the start still inside the corridor: what lies ahead is still the way.
    bool reused = false;
    // The serial is compared first because polygon references mean nothing in another mesh.
    if (path.m_mesh_serial == m_serial && !path.m_polys.empty() && path.m_polys.back() == end_ref) {
        auto it = std::find(path.m_polys.begin(), path.m_polys.end(), start_ref);
        if (it != path.m_polys.end()) {
            // Drops the polygons already passed: with the corridor A B C D and the start now in C,
            // C D remains.
            path.m_polys.erase(path.m_polys.begin(), it);
            reused = true;
        }
    }
    if (!reused) {
        int count = 0;
        dtStatus st = m_query->findPath(start_ref, end_ref, from, to, m_filter.get(), m_scratch_polys.data(),
                                        &count, kMaxPathPolys);
        // A partial result ends somewhere short of the target: for the route line that is no path.
        if (dtStatusFailed(st) || count == 0 || m_scratch_polys[count - 1] != end_ref) {
            path.clear();
            return false;
        }
        path.m_polys.assign(m_scratch_polys.begin(), m_scratch_polys.begin() + count);
        path.m_mesh_serial = m_serial;
    }

    int corners = 0;
    // Done for a reused corridor as well, because both ends may have moved within their polygons
    // and shifted the corners.
    dtStatus st =
        m_query->findStraightPath(from, to, path.m_polys.data(), static_cast<int>(path.m_polys.size()),
                                  &m_scratch_points[0].x, nullptr, nullptr, &corners, kMaxCorners);
    if (dtStatusFailed(st) || corners == 0) {
        path.clear();
        return false;
    }
    path.m_corners.assign(m_scratch_points.begin(), m_scratch_points.begin() + corners);
    return true;
}

namespace {

// Whether a polygon's outline, seen from above, overlaps the box's footprint (separating axes in the
// box's frame), and its height range meets the box's.
bool overlaps_box(const dtMeshTile& tile, const dtPoly& poly, const NavAvoidBox& box, const Quat& inv) {
    std::vector<Vec3> pts;
    float ymin = 1e9f, ymax = -1e9f;
    for (int v = 0; v < poly.vertCount; ++v) {
        const float* pv = &tile.verts[poly.verts[v] * 3];
        // In the box's own frame its sides are axis-aligned around the origin, so plain half
        // extents describe it.
        Vec3 local = inv * (Vec3(pv[0], pv[1], pv[2]) - box.center);
        pts.push_back(local);
        ymin = std::min(ymin, local.y);
        ymax = std::max(ymax, local.y);
    }
    if (pts.empty() || ymin > box.half_extents.y || ymax < -box.half_extents.y) return false;
    // True when the outline and the box leave a gap along the given direction; shapes that just
    // touch count as overlapping.
    auto separated = [&](float ax, float az) {
        float lo = 1e9f, hi = -1e9f;
        for (const Vec3& p : pts) {
            float d = p.x * ax + p.z * az;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        // The box's reach along the axis: half extents 2 and 1 on the axis (1, 1) give 3. The axis
        // need not have unit length, since both sides of the comparison scale alike.
        float r = std::abs(ax) * box.half_extents.x + std::abs(az) * box.half_extents.z;
        return lo > r || hi < -r;
    };
    if (separated(1, 0) || separated(0, 1)) return false;
    // For two convex shapes the normals of their sides are the only directions to try, so after
    // the box's two come those of the polygon's edges.
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec3& a = pts[i];
        const Vec3& b = pts[(i + 1) % pts.size()];
        if (separated(-(b.z - a.z), b.x - a.x)) return false;
    }
    return true;
}

}  // namespace

// Searches afresh with the polygons under the boxes shut out, and returns an empty list when no
// way round remains. Polygons are shut out whole, so a box over one corner of a wide polygon
// closes all of it.
std::vector<Vec3> NavMesh::find_path_avoiding(const Vec3& start, const Vec3& end,
                                              const std::vector<NavAvoidBox>& avoid) {
    float from[3], to[3];
    const dtPolyRef start_ref = snap(start, m_settings.snap_extents, from);
    const dtPolyRef end_ref = start_ref ? snap(end, m_settings.snap_extents, to) : 0;
    if (!start_ref || !end_ref) return {};

    // Mark the polygons to avoid for this one search, and put them back after.
    std::vector<dtPolyRef> marked;
    dtPolyRef found[256];
    for (const NavAvoidBox& box : avoid) {
        glm::mat3 r = glm::mat3_cast(box.rotation);
        Vec3 ext{0};
        // Detour searches an axis-aligned box, so the turned one is enclosed first: half extents 4
        // and 1 turned 45 degrees about y reach 3.54 along both x and z. overlaps_box then weeds
        // out what only the larger box touches.
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) ext[row] += std::abs(r[col][row]) * box.half_extents[col];
        float c[3] = {box.center.x, box.center.y, box.center.z};
        float e[3] = {ext.x, ext.y, ext.z};
        int n = 0;
        if (dtStatusFailed(m_query->queryPolygons(c, e, m_filter.get(), found, &n, 256))) continue;
        Quat inv = glm::inverse(box.rotation);
        for (int i = 0; i < n; ++i) {
            // The two end polygons stay open, or a start or target beside an obstacle could have
            // no path at all.
            if (found[i] == start_ref || found[i] == end_ref) continue;
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            if (dtStatusFailed(m_mesh->getTileAndPolyByRef(found[i], &tile, &poly))) continue;
            if (!overlaps_box(*tile, *poly, box, inv)) continue;
            unsigned short flags = 0;
            m_mesh->getPolyFlags(found[i], &flags);
            // An earlier box has marked this one, and the list holds each polygon once.
            if (flags & kAvoidFlag) continue;
            m_mesh->setPolyFlags(found[i], flags | kAvoidFlag);
            marked.push_back(found[i]);
        }
    }
    // A copy, so that the mesh's own filter goes on ignoring the avoid flag.
    dtQueryFilter filter = *m_filter;
    filter.setExcludeFlags(kAvoidFlag);
    std::vector<Vec3> out;
    int count = 0;
    dtStatus st = m_query->findPath(start_ref, end_ref, from, to, &filter, m_scratch_polys.data(), &count,
                                    kMaxPathPolys);
    // As in update_path, a corridor that stops short of the target counts as no path.
    if (dtStatusSucceed(st) && count > 0 && m_scratch_polys[count - 1] == end_ref) {
        int corners = 0;
        st = m_query->findStraightPath(from, to, m_scratch_polys.data(), count, &m_scratch_points[0].x, nullptr,
                                       nullptr, &corners, kMaxCorners);
        if (dtStatusSucceed(st)) out.assign(m_scratch_points.begin(), m_scratch_points.begin() + corners);
    }
    // No return lies between the marking and this loop, so a failed search puts the flags back
    // too; only the avoid bit is cleared.
    for (dtPolyRef ref : marked) {
        unsigned short flags = 0;
        m_mesh->getPolyFlags(ref, &flags);
        m_mesh->setPolyFlags(ref, flags & ~kAvoidFlag);
    }
    return out;
}

// Returns the mesh as loose triangles in world space. Each triangle brings its own three vertices,
// so the indices simply count up and shared corners appear more than once.
NavGeometry NavMesh::surface() const {
    NavGeometry g;
    if (!m_mesh) return g;
    const dtNavMesh& mesh = *m_mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // A tile slot without a header is empty.
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            // Such a connection is a link between two points and has no surface.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& pd = tile->detailMeshes[i];
            for (int j = 0; j < pd.triCount; ++j) {
                // Detour stores four bytes for each detail triangle: three corner numbers and edge
                // flags, which are not needed here.
                const unsigned char* tri = &tile->detailTris[(pd.triBase + j) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Numbers below the polygon's corner count mean its own corners, the rest the
                    // extra height samples: in a polygon of 5 corners, 6 is the sample at vertBase
                    // + 1.
                    const float* v = tri[k] < poly.vertCount
                                         ? &tile->verts[poly.verts[tri[k]] * 3]
                                         : &tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3];
                    g.triangles.push_back(static_cast<int>(g.vertices.size()));
                    g.vertices.push_back({v[0], v[1], v[2]});
                }
            }
        }
    }
    return g;
}

}  // namespace citybus
