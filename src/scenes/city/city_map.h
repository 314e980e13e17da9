#pragma once
// The city of the driving scene as data: junction nodes, the roads between them (straight or arcs),
// blocks of buildings and parks, the six mission locations, the fuel stations and the props of the
// twenty level layouts. Read from data/city.map; the format is described at the top of that file.
//
// Coordinates are metres on the ground: x east, z north (the game's x and z), y up. Roads are two-way
// and traffic keeps to the right. Everything that is given "along" a road is measured from the road's
// first node; "side" and "reverse" are relative to the direction from its first node to its second.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace citybus {

struct MapNode {
    std::string id;
    Vec2 at{0};  // x, z
    int line = 0;
};

enum class RoadKind { Street, Avenue, Ring };

struct MapRoad {
    std::string id;
    int from = -1, to = -1;  // node indexes
    float width = 7.5f;      // kerb to kerb
    int lanes = 2;           // both directions together
    // 0: straight. Otherwise the radius of a circular arc from `from` to `to` (the shorter arc);
    // positive bends left, negative bends right, seen driving from `from` to `to`.
    float radius = 0;
    RoadKind kind = RoadKind::Street;
    int line = 0;  // where it stands in the file, for messages
};

struct MapBlock {
    enum class Kind { Buildings, Park };
    std::string id;
    Kind kind = Kind::Buildings;
    Vec2 min{0}, max{0};  // the ground between the roads' centre lines around it
    float min_height = 8, max_height = 24;
    int line = 0;
};

struct MapLocation {
    int number = -1;
    int road = -1;
    float at = 0;          // the stop point, along the road
    bool reverse = false;  // the bus drives from the road's second node towards its first
    float before = 50;     // the start marker, this far before the stop point in the driving direction
    bool bay = false;      // the stop lies in a bus bay cut into the kerb
    int line = 0;
};

struct MapFuelStation {
    std::string id;
    int road = -1;
    float at = 0;  // middle of the forecourt's frontage, along the road
    bool left = false;
    int line = 0;
};

enum class PropKind { Cones, Barriers, Parked, Benches, Bins, Planters, Skip, Truck };

// A group of props of one level layout, laid along a stretch of road.
struct MapLevelProps {
    int level = 0;  // 1 to 20
    PropKind kind = PropKind::Cones;
    int road = -1;
    float at = 0;       // where the group starts, along the road
    bool left = false;  // which side of the road
    int count = 4;
    float length = 20;  // metres of road the group covers
    int line = 0;
};

struct CityMap {
    std::string name;
    Vec2 ground_min{-800, -650}, ground_max{800, 650};
    float sidewalk_width = 4;
    float kerb_height = 0.15f;
    std::vector<MapNode> nodes;
    std::vector<MapRoad> roads;
    std::vector<MapBlock> blocks;
    std::vector<MapLocation> locations;  // index = location number, 0 to 5
    std::vector<MapFuelStation> fuel_stations;
    std::vector<MapLevelProps> level_props;

    int node_index(std::string_view id) const;
    int road_index(std::string_view id) const;
    // Length of a road's centre line.
    float road_length(int road) const;
};

inline constexpr int kLocationCount = 6;
inline constexpr int kLevelCount = 20;
inline constexpr int kMinFuelStations = 2;

// Bounds of a map. Past them a map would fill the memory or stall the layout (floats stop adding up
// at huge coordinates), so a map beyond any of them is refused with its line.
inline constexpr float kMapCoordinateLimit = 5000;  // every x and z, in metres from the origin
inline constexpr float kMaxBlockSide = 2000;
inline constexpr float kMaxArcRadius = 20000;
inline constexpr float kMinRoadLength = 1;  // between a road's two nodes
inline constexpr int kMaxMapNodes = 2000;
inline constexpr int kMaxMapRoads = 2000;
inline constexpr int kMaxMapBlocks = 1000;
inline constexpr int kMaxMapFuelStations = 50;
inline constexpr int kMaxMapPropGroups = 500;
inline constexpr size_t kMaxMapNameLength = 64;  // the map's name and every id
inline constexpr size_t kMaxMapBytes = 1 << 20;

// Parses and checks a map. On a fault, nullopt and `error` reads "<source> line N: what is wrong".
std::optional<CityMap> parse_city_map(std::string_view text, std::string* error,
                                      std::string_view source = "city.map");

// Reads and parses the map file; nullopt with `reason` when it cannot be read or does not parse.
std::optional<CityMap> read_city_map(const std::string& path, std::string* reason);

// Reads the map file. A file that cannot be read or does not parse is logged as
// "City map: <reason>; using the built-in town" and the built-in town is returned instead.
CityMap load_city_map(const std::string& path);

// A small town of its own that meets every rule of a map: the fallback for a broken file.
const CityMap& builtin_town();

// data/city.map beside the game.
std::string default_city_map_path();

const char* prop_kind_name(PropKind kind);

}  // namespace citybus
