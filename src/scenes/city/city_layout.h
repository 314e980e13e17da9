#pragma once
// The city map turned into geometry: road surfaces with their junctions and bus bays, sidewalks with
// their kerbs, lane markings, the poses of the mission locations, the fuel stations, the buildings,
// street furniture and the props of the level layouts. Plain data, built without the engine, so the
// scene builder, the tests and the benchmarks share it.
//
// Heights: the roads lie at y = 0, sidewalks at the kerb height, the ground just below the roads.

#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/navigation/nav_mesh.h"
#include "scenes/city/city_map.h"

namespace citybus {

// Every bus shares its front: the bumper at local z = +6, the front door centred at z = +4.9 on the
// right side. The longest reaches back to z = -10.5, the shortest to z = -3.
inline constexpr float kBusFront = 6.0f;
inline constexpr float kBusLongestRear = -10.5f;
inline constexpr float kBusShortestRear = -3.0f;
inline constexpr float kBusHalfWidth = 1.275f;
inline constexpr float kFrontDoorZ = 4.9f;
// A bus parked at a stop keeps this much air between its right side and the kerb.
inline constexpr float kKerbGap = 0.35f;
// From a stop point to the kerb, to its right.
inline constexpr float kStopKerbOffset = kBusHalfWidth + kKerbGap;
inline constexpr float kBayDepth = 3.0f;
inline constexpr float kBayTaper = 12.0f;
// Room kept at each junction corner so a bus can swing round it.
inline constexpr float kJunctionCorner = 9.0f;
// Where passengers wait, in a stop point's own frame (x right, z forward): on the sidewalk beside
// the front door, 1.4 m behind the kerb, spaced along it.
inline constexpr int kWaitingSpots = 4;
Vec3 stop_waiting_spot(int index, float kerb_height);

struct OrientedBox {
    Vec3 center{0};
    Vec3 size{1};
    Quat rotation{1, 0, 0, 0};
    // Whether a world point lies inside (with `margin` added on every side).
    bool contains(const Vec3& p, float margin = 0) const;
};

// A triangle soup with one colour per vertex.
struct SurfaceMesh {
    std::vector<Vec3> vertices;
    std::vector<Color> colors;
    std::vector<int> triangles;  // three vertex indexes each

    int triangle_count() const { return static_cast<int>(triangles.size() / 3); }
    void add_triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Color& color);
    void add_quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& color);
    // A simple polygon (either winding), cut into triangles.
    void add_polygon(const std::vector<Vec3>& polygon, const Color& color);
};

// The centre line of one road with what lies along it.
struct RoadShape {
    Vec2 a{0}, b{0};
    float radius = 0;   // signed as in the map; 0 straight
    Vec2 centre{0};     // of the arc
    float angle_a = 0;  // of `a` round the centre
    float length = 0;
    float half_width = 3.75f;
    int lanes = 2;
    RoadKind kind = RoadKind::Street;
    // Junction room at each end: the strip runs from trim_a to length - trim_b.
    float trim_a = 0, trim_b = 0;
    bool junction_a = false, junction_b = false;  // three or more roads meet there

    // Kerb set back into a bus bay; side +1 is the right of the road's direction, -1 its left.
    struct Bay {
        float s0, s1;
        int side;
    };
    std::vector<Bay> bays;
    // No sidewalk (a forecourt opens onto the road there).
    struct Gap {
        float s0, s1;
        int side;
    };
    std::vector<Gap> gaps;

    Vec2 point(float s) const;
    Vec2 tangent(float s) const;
    Vec2 right(float s) const;  // right of the tangent
    // World point at `s`, `lateral` metres to the right (negative: left), at height y.
    Vec3 at(float s, float lateral, float y = 0) const;
    // Distance of the kerb on a side from the centre line.
    float kerb(float s, int side) const;
    bool in_gap(float s, int side) const;
};

struct LocationLayout {
    int number = 0;
    int road = -1;
    int side = 1;  // which side of the road the stop's kerb is: +1 right, -1 left
    float stop_s = 0, spawn_s = 0;
    Vec3 stop_position{0};
    Quat stop_rotation{1, 0, 0, 0};
    Vec3 spawn_position{0};
    Quat spawn_rotation{1, 0, 0, 0};
    Vec3 forward{0, 0, 1};     // the driving direction at the stop
    float start_distance = 0;  // along the road from the start marker to the stop point
    // Covers the start marker with a bus on it: arriving there opens the board.
    OrientedBox trigger;
    // Covers the stop point with a bus on it: a bus paid off there tells the board where it is,
    // without closing the result panel.
    OrientedBox stop_trigger;
    // The sidewalk beside the front door of a parked bus: kept free of street furniture.
    OrientedBox waiting_area;
    std::vector<Vec3> waiting_spots;  // world positions, kWaitingSpots of them
    OrientedBox shelter;
    Vec3 sign_position{0};
    bool bay = false;
};

struct FuelBayLayout {
    OrientedBox trigger;
    Vec3 pump_position{0};
    Quat pump_rotation{1, 0, 0, 0};  // the pump faces its bay
    Vec3 nozzle_rest{0};
};

struct FuelLayout {
    std::string id;
    OrientedBox area;  // the forecourt's trigger volume
    std::vector<FuelBayLayout> bays;
    std::vector<OrientedBox> islands, pillars;
    OrientedBox canopy, kiosk;
};

struct PropLayout {
    PropKind kind = PropKind::Cones;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    int variant = 0;
};

struct BuildingLayout {
    Vec3 center{0};  // of the footprint, on the ground
    Vec3 size{10};
    Color color;
    Color roof;
};

struct TreeLayout {
    Vec3 position{0};
    float height = 6;
    float crown = 3.5f;
};

struct LampLayout {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};  // the arm reaches forward, over the road
};

struct GroundTile {
    Vec2 min{0}, max{0};
    Color color;
};

struct CityLayout {
    CityMap map;
    std::vector<RoadShape> roads;
    // The drivable surface: roads, junctions, bus bays and forecourts, at y = 0.
    SurfaceMesh road_surface;
    SurfaceMesh markings;
    // Sidewalk tops with their kerb faces.
    SurfaceMesh sidewalks;
    std::vector<LocationLayout> locations;  // index = location number
    std::vector<FuelLayout> fuel_stations;
    std::vector<std::vector<PropLayout>> levels;  // index = level - 1
    std::vector<BuildingLayout> buildings;
    std::vector<TreeLayout> trees;
    std::vector<LampLayout> lamps;
    std::vector<GroundTile> tiles;

    // The drivable surface as the navigation mesh builder takes it.
    NavGeometry nav_geometry() const;
};

// Lays out a parsed map. Fails, with `error` saying "line N: what is wrong", when its parts do not
// fit together: a road too short for its junctions, a location, station or prop group running into a
// junction, props standing in a location or before a station; or when a map made in code lies beyond
// the bounds that parse_city_map keeps.
std::optional<CityLayout> layout_city(const CityMap& map, std::string* error);

// Reads, parses and lays out the map file; a fault anywhere is logged as
// "City map: <reason>; using the built-in town" and gives the built-in town.
CityLayout load_city_layout(const std::string& path);

}  // namespace citybus
