/*
 * Turns the text of a city map into a CityMap, or into one message that names the fault and, where
 * there is one, its line. parse_city_map cuts each line into words, and the first word picks the
 * parser that consumes the rest; helpers and parsers report a fault by throwing ParseError. Roads
 * look up nodes, and locations, fuel stations and props look up roads, among what has been read so
 * far, so a definition must stand above its uses. These links are stored as vector indexes, so
 * nodes and roads are only ever appended. Rules about the map as a whole run after the last line.
 */
#include "scenes/city/city_map.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace citybus {

namespace {

// Thrown by the helpers and parsers below and caught in parse_city_map, which puts the source and
// line in front; the text here is only the fault itself.
struct ParseError {
    std::string what;
    int line = 0;  // when the fault is found after its line: the line it comes from
};

// A number as written in a map, in its shortest form.
std::string number_text(float v) {
    // The shortest form of a float fits in 32 characters, so ec is not looked at. 5000 reads
    // "5000" here, where std::to_string would give "5000.000000".
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return std::string(text, end);
}

// The words of one line, with "quoted text" kept whole.
std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        // Outside quotes a # ends the line even in the middle of a word: a#b yields the word a.
        if (line[i] == '#') break;
        // The cast matters because isspace is undefined for negative char values, which bytes
        // above 127 can be. Carriage returns count as space, so files with Windows line ends parse
        // too.
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            // There are no escapes inside quotes: the next quote always closes the text. A # in
            // between is kept, and "" yields an empty word.
            size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) throw ParseError{"a quote is not closed"};
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t end = i;
        // A quote that does not begin a word is an ordinary character here, so ab"c d" gives two
        // words, ab"c and d".
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != '#')
            ++end;
        words.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// A cursor over the words of one line. Reading a word moves past it, so the order of calls in a
// parser is the order of words in the map format. The `what` arguments only name the value in
// error messages.
class Words {
public:
    explicit Words(std::vector<std::string> w) : m_words(std::move(w)) {}
    bool more() const { return m_next < m_words.size(); }
    // Does not move the cursor or check the end, so more() must be true first.
    const std::string& peek() const { return m_words[m_next]; }
    std::string word(const char* what) {
        if (!more()) throw ParseError{std::string("missing ") + what};
        return m_words[m_next++];
    }
    float number(const char* what) {
        std::string w = word(what);
        float v = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // The whole word has to be consumed, so "12m" is refused rather than read as 12.
        // from_chars also accepts "inf" and "nan", which would slip through or upset later range
        // checks; isfinite stops them.
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v))
            throw ParseError{std::string(what) + " \"" + w + "\" is not a number"};
        return v;
    }
    int integer(const char* what) {
        std::string w = word(what);
        int v = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // Parsing stops at the first character that is not a digit, so "2.5" leaves ".5" over and
        // is refused instead of becoming 2.
        if (ec != std::errc() || end != w.data() + w.size())
            throw ParseError{std::string(what) + " \"" + w + "\" is not a whole number"};
        return v;
    }
    // A name: the map's or an id.
    std::string name(const char* what) {
        std::string w = word(what);
        if (w.size() > kMaxMapNameLength)
            throw ParseError{std::string(what) + " is longer than " + std::to_string(kMaxMapNameLength) +
                             " characters"};
        return w;
    }
    // An x or z, within the bounds of any map.
    float coordinate(const char* what) {
        float v = number(what);
        if (std::abs(v) > kMapCoordinateLimit)
            throw ParseError{std::string(what) + " " + number_text(v) + " lies beyond " +
                             number_text(kMapCoordinateLimit) + " m from the centre"};
        return v;
    }
    // Consumes a fixed word that belongs to the format, such as "at" before a position; it returns
    // nothing because there is no value to keep.
    void keyword(const char* expected) {
        std::string w = word(expected);
        if (w != expected)
            throw ParseError{std::string("expected \"") + expected + "\", found \"" + w + "\""};
    }

private:
    std::vector<std::string> m_words;
    size_t m_next = 0;
};

// The message is built even when the check passes, so whatever it indexes must already be valid.
// `line` stays 0 while a line is being parsed, since the catch then uses the current line number.
void check(bool ok, const std::string& what, int line = 0) {
    if (!ok) throw ParseError{what, line};
}

// Takes the count before the new item is added: with a limit of 2000, a count of 1999 lets the
// last one in and 2000 is refused.
void check_count(size_t count, int limit, const char* what) {
    check(count < static_cast<size_t>(limit),
          std::string("a map holds at most ") + std::to_string(limit) + " " + what);
}

// Gives a valid index or throws, so callers can index map.nodes with the result unchecked.
int known_node(const CityMap& map, const std::string& id) {
    int i = map.node_index(id);
    check(i >= 0, "unknown node \"" + id + "\"");
    return i;
}

int known_road(const CityMap& map, const std::string& id) {
    int i = map.road_index(id);
    check(i >= 0, "unknown road \"" + id + "\"");
    return i;
}

bool parse_side(Words& w) {
    std::string side = w.word("side");
    check(side == "left" || side == "right", "side \"" + side + "\" is not left or right");
    return side == "left";
}

// Tries each kind's name in turn, so prop_kind_name is the single table of names for both
// directions. The loop relies on the kinds counting up from 0 with Truck last; a kind added after
// Truck would not be found.
std::optional<PropKind> prop_kind_from(std::string_view name) {
    for (int k = 0; k <= static_cast<int>(PropKind::Truck); ++k)
        if (name == prop_kind_name(static_cast<PropKind>(k))) return static_cast<PropKind>(k);
    return std::nullopt;
}

void parse_node(CityMap& map, Words& w, int line) {
    check_count(map.nodes.size(), kMaxMapNodes, "nodes");
    MapNode n;
    n.line = line;
    n.id = w.name("node name");
    check(map.node_index(n.id) < 0, "node \"" + n.id + "\" is defined twice");
    n.at.x = w.coordinate("x");
    // Ground points are 2D vectors, so the map's z lives in the y member, here and in the blocks
    // and ground bounds.
    n.at.y = w.coordinate("z");
    map.nodes.push_back(std::move(n));
}

void parse_road(CityMap& map, Words& w, int line) {
    check_count(map.roads.size(), kMaxMapRoads, "roads");
    MapRoad r;
    r.line = line;
    r.id = w.name("road name");
    check(map.road_index(r.id) < 0, "road \"" + r.id + "\" is defined twice");
    // Nodes are resolved at once into indexes, so both must already be defined above this road.
    r.from = known_node(map, w.word("first node"));
    r.to = known_node(map, w.word("second node"));
    check(r.from != r.to, "road \"" + r.id + "\" starts and ends at the same node");
    // Options may come in any order, and if one is repeated the later value wins. Those left out
    // keep the defaults of MapRoad.
    while (w.more()) {
        std::string key = w.word("option");
        if (key == "width") {
            r.width = w.number("width");
            check(r.width >= 3 && r.width <= 30, "road width must be 3 to 30 m");
        } else if (key == "lanes") {
            r.lanes = w.integer("lanes");
            check(r.lanes >= 1 && r.lanes <= 6, "a road has 1 to 6 lanes");
        } else if (key == "arc") {
            r.radius = w.number("arc radius");
            // The sign of the radius gives the direction of the bend, so only its size is limited.
            // "arc 0" amounts to a straight road.
            check(std::abs(r.radius) <= kMaxArcRadius,
                  "an arc's radius is at most " + number_text(kMaxArcRadius) + " m");
        } else if (key == "kind") {
            std::string k = w.word("kind");
            if (k == "street")
                r.kind = RoadKind::Street;
            else if (k == "avenue")
                r.kind = RoadKind::Avenue;
            else if (k == "ring")
                r.kind = RoadKind::Ring;
            else
                throw ParseError{"road kind \"" + k + "\" is not street, avenue or ring"};
        } else {
            throw ParseError{"unknown road option \"" + key + "\""};
        }
    }
    const float chord = glm::length(map.nodes[r.to].at - map.nodes[r.from].at);
    // Different nodes can still share a spot, which the index comparison above does not catch.
    check(chord >= kMinRoadLength, "road \"" + r.id + "\" joins two nodes less than 1 m apart");
    // A circle through both nodes needs a radius of at least half their distance. The extra
    // centimetre keeps clear of that limit: nodes 100 m apart need 50.01 m or more.
    if (r.radius != 0)
        check(std::abs(r.radius) >= chord * 0.5f + 0.01f, "arc radius " + std::to_string(std::abs(r.radius)) +
                                                              " is too small for its nodes " +
                                                              std::to_string(chord) + " m apart");
    map.roads.push_back(std::move(r));
}

void parse_block(CityMap& map, Words& w, int line) {
    check_count(map.blocks.size(), kMaxMapBlocks, "blocks");
    MapBlock b;
    b.line = line;
    b.id = w.name("block name");
    float x0 = w.coordinate("x0"), z0 = w.coordinate("z0"), x1 = w.coordinate("x1"), z1 = w.coordinate("z1");
    // Any two opposite corners will do: 40 10 0 90 becomes min (0, 10) and max (40, 90). The size
    // checks below rely on max not being less than min.
    b.min = {std::min(x0, x1), std::min(z0, z1)};
    b.max = {std::max(x0, x1), std::max(z0, z1)};
    check(b.max.x - b.min.x >= 10 && b.max.y - b.min.y >= 10, "block \"" + b.id + "\" is smaller than 10 m");
    check(b.max.x - b.min.x <= kMaxBlockSide && b.max.y - b.min.y <= kMaxBlockSide,
          "block \"" + b.id + "\" is larger than " + number_text(kMaxBlockSide) + " m");
    while (w.more()) {
        std::string key = w.word("option");
        if (key == "park") {
            b.kind = MapBlock::Kind::Park;
        } else if (key == "height") {
            b.min_height = w.number("lowest height");
            b.max_height = w.number("highest height");
            // The two heights are checked as a pair after both are read; equal heights are
            // allowed.
            check(b.min_height >= 3 && b.max_height >= b.min_height && b.max_height <= 200,
                  "building heights must be 3 to 200 m, lowest first");
        } else {
            throw ParseError{"unknown block option \"" + key + "\""};
        }
    }
    map.blocks.push_back(std::move(b));
}

void parse_location(CityMap& map, Words& w, int line) {
    MapLocation l;
    l.line = line;
    l.number = w.integer("location number");
    check(l.number >= 0 && l.number < kLocationCount, "location numbers are 0 to 5");
    // Refusing duplicates here, together with the presence check in check_complete, leaves exactly
    // one location per number.
    for (const MapLocation& other : map.locations)
        check(other.number != l.number, "location " + std::to_string(l.number) + " is defined twice");
    w.keyword("road");
    l.road = known_road(map, w.word("road name"));
    w.keyword("at");
    l.at = w.number("stop position");
    // `before` already has a default of 50, so its value cannot show whether "start" was written;
    // this flag can.
    bool has_start = false;
    while (w.more()) {
        std::string key = w.word("option");
        if (key == "reverse") {
            l.reverse = true;
        } else if (key == "start") {
            l.before = w.number("start distance");
            has_start = true;
        } else if (key == "bay") {
            l.bay = true;
        } else {
            throw ParseError{"unknown location option \"" + key + "\""};
        }
    }
    check(has_start, "location " + std::to_string(l.number) + " has no start distance");
    check(l.before >= 30 && l.before <= 80, "the start marker must be 30 to 80 m before the stop");
    const float length = map.road_length(l.road);
    // The marker lies behind the stop as the bus drives, while positions count from the road's
    // first node. With the stop at 120 and a distance of 50 it is at 70, or at 170 in reverse, so
    // on a 150 m road only the forward case fits.
    const float start = l.reverse ? l.at + l.before : l.at - l.before;
    check(l.at >= 0 && l.at <= length && start >= 0 && start <= length,
          "location " + std::to_string(l.number) + " does not fit on road \"" + map.roads[l.road].id +
              "\" (" + std::to_string(static_cast<int>(length)) + " m)");
    map.locations.push_back(l);
}

void parse_fuel(CityMap& map, Words& w, int line) {
    check_count(map.fuel_stations.size(), kMaxMapFuelStations, "fuel stations");
    MapFuelStation f;
    f.line = line;
    f.id = w.name("station name");
    w.keyword("road");
    f.road = known_road(map, w.word("road name"));
    w.keyword("at");
    f.at = w.number("station position");
    w.keyword("side");
    f.left = parse_side(w);
    // Only a radius of exactly 0 counts as straight; even a very wide arc is refused.
    check(map.roads[f.road].radius == 0, "fuel station \"" + f.id + "\" must stand on a straight road");
    map.fuel_stations.push_back(std::move(f));
}

// Several lines may name the same level; each adds another group to it.
void parse_level(CityMap& map, Words& w, int line) {
    check_count(map.level_props.size(), kMaxMapPropGroups, "prop groups");
    MapLevelProps p;
    p.line = line;
    p.level = w.integer("level number");
    check(p.level >= 1 && p.level <= kLevelCount, "levels are 1 to 20");
    std::string kind = w.word("prop kind");
    auto k = prop_kind_from(kind);
    check(k.has_value(), "unknown prop kind \"" + kind + "\"");
    p.kind = *k;
    w.keyword("road");
    p.road = known_road(map, w.word("road name"));
    w.keyword("at");
    p.at = w.number("props position");
    while (w.more()) {
        std::string key = w.word("option");
        if (key == "side") {
            p.left = parse_side(w);
        } else if (key == "count") {
            p.count = w.integer("count");
            check(p.count >= 1 && p.count <= 60, "a prop group holds 1 to 60 props");
        } else if (key == "length") {
            p.length = w.number("length");
            check(p.length > 0, "a prop group's length must be above 0");
        } else {
            throw ParseError{"unknown level option \"" + key + "\""};
        }
    }
    // Has to wait until the options are read, as "length" changes the result. Without it the
    // default of 20 m applies: on a 200 m road "at 180" just fits and "at 190" is refused.
    check(p.at >= 0 && p.at + p.length <= map.road_length(p.road), "level " + std::to_string(p.level) +
                                                                       " props run off the end of road \"" +
                                                                       map.roads[p.road].id + "\"");
    map.level_props.push_back(p);
}

// Rules that need the whole file.
void check_complete(CityMap& map) {
    check(!map.roads.empty(), "the map has no roads");
    for (int n = 0; n < kLocationCount; ++n) {
        bool found = false;
        for (const MapLocation& l : map.locations) found = found || l.number == n;
        check(found, "location " + std::to_string(n) + " is missing");
    }
    // Lines may list the locations in any order. With each number 0 to 5 present once, sorting
    // makes a location's index equal its number, which CityMap promises its users.
    std::sort(map.locations.begin(), map.locations.end(),
              [](const MapLocation& a, const MapLocation& b) { return a.number < b.number; });
    check(static_cast<int>(map.fuel_stations.size()) >= kMinFuelStations,
          "the map needs at least two fuel stations");
    for (int level = 1; level <= kLevelCount; ++level) {
        bool found = false;
        for (const MapLevelProps& p : map.level_props) found = found || p.level == level;
        check(found, "level " + std::to_string(level) + " has no props");
    }
    // The ground line may follow the nodes and blocks, so they can only be compared with it now.
    // The stored line is passed on because the fault is found long after its line was read. Nodes
    // must lie strictly inside, while blocks may touch the edge.
    for (const MapNode& n : map.nodes)
        check(n.at.x > map.ground_min.x && n.at.x < map.ground_max.x && n.at.y > map.ground_min.y &&
                  n.at.y < map.ground_max.y,
              "node \"" + n.id + "\" lies outside the ground", n.line);
    for (const MapBlock& b : map.blocks)
        check(b.min.x >= map.ground_min.x && b.max.x <= map.ground_max.x && b.min.y >= map.ground_min.y &&
                  b.max.y <= map.ground_max.y,
              "block \"" + b.id + "\" reaches outside the ground", b.line);
}

}  // namespace

// A linear search that returns -1 for an unknown id; the parsers use that both to find references
// and to refuse duplicates.
int CityMap::node_index(std::string_view id) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == id) return static_cast<int>(i);
    return -1;
}

int CityMap::road_index(std::string_view id) const {
    for (size_t i = 0; i < roads.size(); ++i)
        if (roads[i].id == id) return static_cast<int>(i);
    return -1;
}

// Expects a valid road index whose nodes are set; nothing is checked here.
float CityMap::road_length(int road) const {
    const MapRoad& r = roads[road];
    const float chord = glm::length(nodes[r.to].at - nodes[r.from].at);
    if (r.radius == 0) return chord;
    // Half the angle of the arc, from the right triangle of half the chord and the radius. For a
    // chord and radius of 100 m it is asin(0.5) = 0.5236, giving 104.7 m of road. The min keeps
    // rounding from pushing the argument above 1, where asin returns NaN.
    const float half = std::asin(std::min(1.0f, chord * 0.5f / std::abs(r.radius)));
    return std::abs(r.radius) * 2 * half;
}

// These names are also the words the map format accepts for props, so changing one changes which
// files parse.
const char* prop_kind_name(PropKind kind) {
    switch (kind) {
        case PropKind::Cones:
            return "cones";
        case PropKind::Barriers:
            return "barriers";
        case PropKind::Parked:
            return "parked";
        case PropKind::Benches:
            return "benches";
        case PropKind::Bins:
            return "bins";
        case PropKind::Planters:
            return "planters";
        case PropKind::Skip:
            return "skip";
        case PropKind::Truck:
            return "truck";
    }
    return "?";
}

std::optional<CityMap> parse_city_map(std::string_view text, std::string* error, std::string_view source) {
    CityMap map;
    int line_number = 0;
    // The ground bounds have defaults, so only this flag tells whether the map gave its own.
    bool has_ground = false;
    try {
        check(text.size() <= kMaxMapBytes,
              "the map is larger than " + std::to_string(kMaxMapBytes >> 20) + " MiB");
        size_t pos = 0;
        // Includes pos == size, so empty text or text ending in a newline gives one last empty
        // line, which is skipped.
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            pos = end + 1;
            ++line_number;
            Words w(split_words(line));
            if (!w.more()) continue;
            const std::string key = w.word("keyword");
            if (key == "map") {
                map.name = w.name("map name");
            } else if (key == "ground") {
                float x0 = w.coordinate("x0"), z0 = w.coordinate("z0"), x1 = w.coordinate("x1"),
                      z1 = w.coordinate("z1");
                // Unlike a block's corners these are not swapped: given the wrong way round, the
                // differences are negative and the map is refused.
                check(x1 - x0 >= 100 && z1 - z0 >= 100,
                      "the ground must be at least 100 m each way, west-south first");
                map.ground_min = {x0, z0};
                map.ground_max = {x1, z1};
                has_ground = true;
            } else if (key == "sidewalk") {
                w.keyword("width");
                map.sidewalk_width = w.number("sidewalk width");
                w.keyword("kerb");
                map.kerb_height = w.number("kerb height");
                check(map.sidewalk_width >= 2 && map.sidewalk_width <= 10, "sidewalks are 2 to 10 m wide");
                check(map.kerb_height >= 0.05f && map.kerb_height <= 0.3f, "kerbs are 0.05 to 0.3 m high");
            } else if (key == "node") {
                parse_node(map, w, line_number);
            } else if (key == "road") {
                parse_road(map, w, line_number);
            } else if (key == "block") {
                parse_block(map, w, line_number);
            } else if (key == "location") {
                parse_location(map, w, line_number);
            } else if (key == "fuel") {
                parse_fuel(map, w, line_number);
            } else if (key == "level") {
                parse_level(map, w, line_number);
            } else {
                throw ParseError{"unknown keyword \"" + key + "\""};
            }
            // Catches surplus words after lines of fixed shape: "node a 1 2 3" fails with
            // unexpected "3".
            if (w.more()) throw ParseError{"unexpected \"" + w.peek() + "\""};
            if (end == text.size()) break;
        }
        // From here on a fault belongs to no current line. Zero leaves the line out of the
        // message, unless the error carries the line of its item.
        line_number = 0;
        check(has_ground, "the map has no ground");
        check_complete(map);
    } catch (const ParseError& e) {
        if (error) {
            if (e.line > 0) line_number = e.line;
            std::ostringstream s;
            s << source;
            if (line_number > 0) s << " line " << line_number;
            s << ": " << e.what;
            *error = s.str();
        }
        return std::nullopt;
    }
    return map;
}

std::string default_city_map_path() { return std::string(CITYBUS_DATA_DIR) + "/city.map"; }

std::optional<CityMap> read_city_map(const std::string& path, std::string* reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (reason) *reason = "cannot read " + path;
        return std::nullopt;
    }
    // One byte past the bound is enough to refuse it; an endless file is never read whole.
    std::string text(kMaxMapBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eof and fail, which is the normal case; only bad means
    // the read itself broke.
    if (in.bad()) {
        if (reason) *reason = "cannot read " + path;
        return std::nullopt;
    }
    // Cuts the buffer to the bytes actually read. A file over the bound keeps its one extra byte,
    // which makes the size check in parse_city_map refuse it.
    text.resize(static_cast<size_t>(in.gcount()));
    // Messages show just the file name. Without a slash, npos + 1 wraps to 0 and the whole path is
    // used. The temporary string outlives the call, so passing it as a view is fine.
    return parse_city_map(text, reason, path.substr(path.find_last_of('/') + 1));
}

// Bad map data never reaches the caller as a failure: the reason goes to the log, and either way
// the caller gets its own copy of a map.
CityMap load_city_map(const std::string& path) {
    std::string reason;
    if (auto map = read_city_map(path, &reason)) return *map;
    log_line("City map: " + reason + "; using the built-in town");
    return builtin_town();
}

}  // namespace citybus
