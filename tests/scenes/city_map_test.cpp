// The city map file: the real map and the built-in town parse and lay out; a broken file is reported
// with its line and the game falls back on the built-in town.

#include "scenes/city/city_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "platform/engine.h"
#include "scenes/city/city_layout.h"

namespace citybus {
namespace {

// Reads the file in one go through stream iterators, which keep whitespace and line breaks that
// the searches below depend on. A path that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The real map with one line replaced (by its first words) or added.
std::string edited_map(const std::string& starts_with, const std::string& replacement) {
    // The text is read afresh on each call, so no edit carries over into another case.
    std::string text = read_file(default_city_map_path());
    // Added text goes after the last line, so this relies on the map file ending in a line break;
    // otherwise the addition would run on from that line.
    if (starts_with.empty()) return text + replacement + "\n";
    // The newline in front ties the match to the start of a line, and the first such line wins. A
    // trailing space in a prefix such as "node A2 " keeps it from matching a longer id that begins
    // the same way.
    size_t at = text.find("\n" + starts_with);
    EXPECT_NE(at, std::string::npos) << starts_with;
    size_t end = text.find('\n', at + 1);
    // The break before the old line and the one after it both stay, so a one-line replacement
    // leaves the number of every other line unchanged.
    return text.substr(0, at + 1) + replacement + text.substr(end);
}

int line_of(const std::string& text, const std::string& starts_with) {
    size_t at = text.find("\n" + starts_with);
    return 2 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

TEST(CityMap, TheCityAndTheBuiltInTownParseAndLayOut) {
    std::string error;
    auto city = read_city_map(default_city_map_path(), &error);
    ASSERT_TRUE(city) << error;
    // The cast makes both entries const pointers, because a braced list in a range loop needs one
    // type. The real city and the fallback town must meet the same demands.
    for (const CityMap* map : {static_cast<const CityMap*>(&*city), &builtin_town()}) {
        SCOPED_TRACE(map->name);
        // This has to stop the test on a wrong size, since the next line indexes six entries. Each
        // location's number must also equal its position, so code can index by number.
        ASSERT_EQ(map->locations.size(), 6u);
        for (int n = 0; n < 6; ++n) EXPECT_EQ(map->locations[n].number, n);
        EXPECT_GE(map->fuel_stations.size(), 2u);
        // Parsing and layout are separate steps with separate faults, so a map that parses still
        // has to be laid out here to show that its roads and stops fit.
        auto layout = layout_city(*map, &error);
        ASSERT_TRUE(layout) << error;
        EXPECT_EQ(layout->locations.size(), 6u);
        EXPECT_GE(layout->fuel_stations.size(), 2u);
        ASSERT_EQ(layout->levels.size(), 20u);
        // Levels are numbered from 1 in the map but from 0 in the vector, so entry 0 is level 1
        // and the message adds one.
        for (size_t i = 0; i < layout->levels.size(); ++i)
            EXPECT_FALSE(layout->levels[i].empty()) << "level " << i + 1;
        EXPECT_GT(layout->buildings.size(), 50u);
    }
    EXPECT_EQ(city->name, "Citybus Town");
    EXPECT_EQ(builtin_town().name, "Built-in town");
}

// A city worth driving: about a kilometre across, junctions of three and four roads, arcs, and a ring
// road that closes on itself and is longer than any other road.
TEST(CityMap, TheCityHasJunctionsCurvesAndARing) {
    std::string error;
    auto map = read_city_map(default_city_map_path(), &error);
    ASSERT_TRUE(map) << error;
    // The corners start inverted, far beyond the coordinates a map may hold, so the first node
    // visited sets both.
    Vec2 lo(1e9f), hi(-1e9f);
    // Counts road ends by node index: each road adds one at both of its nodes, so a node where
    // three roads meet ends up with 3.
    std::map<int, int> roads_at;
    int arcs = 0;
    float ring_length = 0, other_length = 0;
    std::map<int, int> ring_degree;
    for (size_t i = 0; i < map->roads.size(); ++i) {
        const MapRoad& r = map->roads[i];
        for (int n : {r.from, r.to}) {
            lo = glm::min(lo, map->nodes[n].at);
            hi = glm::max(hi, map->nodes[n].at);
            ++roads_at[n];
        }
        // The comparison adds 1 for a radius of either sign, as arcs may bend both ways, and 0 for
        // a road without one.
        arcs += r.radius != 0;
        if (r.kind == RoadKind::Ring) {
            // Ring roads are summed, as together they form one road, while the other roads keep
            // just the longest single length. The last check compares that sum with five times the
            // longest: a ring of 3100 m allows no other road of 620 m or more.
            ring_length += map->road_length(static_cast<int>(i));
            ++ring_degree[r.from];
            ++ring_degree[r.to];
            EXPECT_GE(r.width, 10.0f);
        } else {
            other_length = std::max(other_length, map->road_length(static_cast<int>(i)));
            if (r.kind == RoadKind::Street) {
                EXPECT_GE(r.width, 7.0f);
                EXPECT_LE(r.width, 8.0f);
            }
        }
    }
    EXPECT_GE(hi.x - lo.x, 800);
    EXPECT_LE(hi.x - lo.x, 1500);
    EXPECT_GE(hi.y - lo.y, 800);
    EXPECT_LE(hi.y - lo.y, 1500);
    int three = 0, four = 0;
    // Only exact counts are taken, so a node with four roads does not also pass as a junction of
    // three.
    for (auto [node, count] : roads_at) {
        three += count == 3;
        four += count == 4;
    }
    EXPECT_GE(three, 6);
    EXPECT_GE(four, 6);
    EXPECT_GE(arcs, 4);
    // Every ring node joins exactly two ring roads: a closed loop.
    for (auto [node, degree] : ring_degree) EXPECT_EQ(degree, 2) << map->nodes[node].id;
    EXPECT_GT(ring_length, 3000);
    EXPECT_GT(ring_length, 5 * other_length);
}

// One faulty edit of the real map and the message it must cause. The layout test shares this type,
// but its messages open with "line N: ", without the file name.
struct BrokenCase {
    const char* what;
    const char* line_starts;  // the line replaced; "" appends
    const char* replacement;
    const char* error;  // expected after "city.map line N: "
};

TEST(CityMap, ABrokenMapIsReportedWithItsLine) {
    // Each row changes a single line of a map that is otherwise good, so the reported fault can
    // only come from that line.
    const BrokenCase cases[] = {
        {"unknown keyword", "sidewalk", "pavement width 4", "unknown keyword \"pavement\""},
        {"not a number", "node N_C ", "node N_C zero 460", "x \"zero\" is not a number"},
        {"unknown node", "road VA2 ", "road VA2 A1 A9 width 8", "unknown node \"A9\""},
        {"node twice", "node A2 ", "node A1 -300 0", "node \"A1\" is defined twice"},
        {"arc too tight", "road PL1 ", "road PL1 PW PLM width 7.5 arc 20",
         "arc radius 20.000000 is too small"},
        {"road too narrow", "road VB1 ", "road VB1 B1 B2 width 2", "road width must be 3 to 30 m"},
        {"start too near", "location 3 ", "location 3 road H3_DE at 60 reverse start 20",
         "30 to 80 m before the stop"},
        {"location twice", "location 5 ", "location 4 road VB1 at 120 start 50",
         "location 4 is defined twice"},
        {"location off its road", "location 0 ", "location 0 road H2_CD at 400 start 50",
         "does not fit on road"},
        {"level 21", "level 20 cones", "level 21 cones road R20 at 40", "levels are 1 to 20"},
        {"unknown prop", "level 7 bins", "level 7 lions road VB2 at 40", "unknown prop kind \"lions\""},
        {"quote open", "map ", "map \"Citybus Town", "a quote is not closed"},
        {"extra word", "node N_C ", "node N_C 0 460 12", "unexpected \"12\""},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = edited_map(c.line_starts, c.replacement);
        std::string error;
        EXPECT_FALSE(parse_city_map(text, &error));
        // The line is looked up by its replacement and not by the words it replaced, because the
        // edit may change those too: "sidewalk" becomes "pavement width 4".
        const std::string line = "city.map line " + std::to_string(line_of(text, c.replacement)) + ": ";
        // Searching backwards from position 0 can only match at the very start, so this is a
        // starts-with test. The message after it is checked by substring, which leaves its
        // remaining wording free.
        EXPECT_EQ(error.rfind(line, 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// One number can make a map fill the memory or stall the layout: every coordinate, size and count
// has a bound, and a line beyond one is refused with its line.
TEST(CityMap, AMapOutOfBoundsIsRefusedWithItsLine) {
    std::string many_nodes;  // the real map has 41: these take it to 2001
    // The ids run from X0 to X1959, and 41 + 1960 = 2001 nodes, so the last one is the first
    // beyond the limit of 2000 and the line that must be named.
    for (int i = 0; i < 1960; ++i) many_nodes += "node X" + std::to_string(i) + " 0 0\n";
    // One character more than the 64 that a name may have.
    const std::string long_name(65, 'n');
    // Strings replace the plain pointers of BrokenCase because some rows are built at run time.
    // The failing line has its own field since an addition can span several lines: for road Q the
    // node before it is good and the second added line is at fault.
    const struct {
        const char* what;
        std::string line_starts;  // the line replaced; "" appends
        std::string replacement;
        std::string failing;  // where the failing line starts
        std::string error;
    } cases[] = {
        {"block a billion metres long", "block N3 ", "block N3 0 230 1e9 460", "block N3 ",
         "x1 1e+09 lies beyond 5000 m from the centre"},
        {"node far away", "node N_C ", "node N_C 1e30 460", "node N_C ",
         "x 1e+30 lies beyond 5000 m from the centre"},
        {"node just past the bound", "node N_C ", "node N_C 0 -5000.5", "node N_C ",
         "z -5000.5 lies beyond 5000 m from the centre"},
        {"ground far away", "ground ", "ground -1e9 -660 820 660", "ground ",
         "x0 -1e+09 lies beyond 5000 m from the centre"},
        {"huge block inside the bounds", "block N3 ", "block N3 -2000 230 1 460", "block N3 ",
         "block \"N3\" is larger than 2000 m"},
        {"block outside the ground", "block N3 ", "block N3 0 230 900 460", "block N3 ",
         "block \"N3\" reaches outside the ground"},
        {"node outside the ground", "node N_C ", "node N_C 0 700", "node N_C ",
         "node \"N_C\" lies outside the ground"},
        {"arc of a million metres", "road PL1 ", "road PL1 PW PLM width 7.5 arc -1e6", "road PL1 ",
         "an arc's radius is at most 20000 m"},
        {"road between one point", "", "node Q1 0.5 230\nroad Q C1 Q1", "road Q ",
         "road \"Q\" joins two nodes less than 1 m apart"},
        {"name too long", "map ", "map \"" + long_name + "\"", "map ",
         "map name is longer than 64 characters"},
        {"id too long", "", "node " + long_name + " 0 0", "node nnn",
         "node name is longer than 64 characters"},
        {"too many nodes", "", many_nodes, "node X1959 ", "a map holds at most 2000 nodes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = edited_map(c.line_starts, c.replacement);
        std::string error;
        EXPECT_FALSE(parse_city_map(text, &error));
        // The whole message is compared here, so the wording, the number format such as 1e+09 and
        // the units are all fixed by this test.
        EXPECT_EQ(error, "city.map line " + std::to_string(line_of(text, c.failing)) + ": " + c.error);
    }
    // At the bounds themselves a map is still good.
    std::string at_bound = edited_map("ground ", "ground -5000 -5000 5000 5000") +
                           "node Q1 4999.5 -4999.5\nblock Q -5000 -5000 -3000 -3000 park\n";
    std::string error;
    EXPECT_TRUE(parse_city_map(at_bound, &error)) << error;

    // A map larger than its bound is not parsed at all.
    std::string huge = read_file(default_city_map_path());
    // Pads the text to exactly one byte over the limit. The subtraction is unsigned, so the real
    // map must be smaller than kMaxMapBytes or the count would wrap to a huge value.
    huge += std::string(kMaxMapBytes - huge.size() + 1, '#');
    EXPECT_FALSE(parse_city_map(huge, &error));
    EXPECT_EQ(error, "city.map: the map is larger than 1 MiB");
}

// A map made in code gets the same bounds from the layout, which would otherwise never finish.
TEST(CityMap, TheLayoutRefusesAMapOutOfBounds) {
    // This is a copy, so the shared built-in town stays intact for the other tests.
    CityMap far = builtin_town();
    far.nodes[0].at.x = 1e9f;
    // A map made in code has not been through the parser, so the line is set by hand to show that
    // the layout quotes the node's own line in its message.
    far.nodes[0].line = 12;
    std::string error;
    EXPECT_FALSE(layout_city(far, &error));
    EXPECT_EQ(error, "line 12: node \"" + far.nodes[0].id + "\" lies beyond 5000 m");
    CityMap wide = builtin_town();
    // Only the far x edge moves, which makes the block ten million metres wide while its near
    // corner stays where it was.
    wide.blocks[0].max.x = wide.blocks[0].min.x + 1e7f;
    EXPECT_FALSE(layout_city(wide, &error));
    EXPECT_NE(error.find("block \"" + wide.blocks[0].id + "\" is out of bounds"), std::string::npos) << error;
}

// What is missing from the whole file has no line of its own.
TEST(CityMap, AnIncompleteMapIsReported) {
    // Each case takes out just enough to break one rule about the whole map; for fuel, two
    // stations have to go before fewer than two remain.
    const struct {
        std::vector<std::string> dropped;  // lines starting so are taken out
        std::string error;
    } cases[] = {
        {{"location 5 "}, "city.map: location 5 is missing"},
        {{"fuel F2 ", "fuel F3 "}, "city.map: the map needs at least two fuel stations"},
        {{"level 7 "}, "city.map: level 7 has no props"},
        {{"ground "}, "city.map: the map has no ground"},
    };
    for (const auto& c : cases) {
        std::string text = read_file(default_city_map_path());
        // A prefix can start several lines, as the props of a level may, so erasing repeats until
        // none is left. The length takes the line's own break with it: with breaks at 10 and 25,
        // characters 11 to 25 go, and no blank line stays behind.
        for (const std::string& prefix : c.dropped)
            for (size_t at; (at = text.find("\n" + prefix)) != std::string::npos;)
                text.erase(at + 1, text.find('\n', at + 1) - at);
        std::string error;
        EXPECT_FALSE(parse_city_map(text, &error));
        // The exact comparison also proves that no line number is given.
        EXPECT_EQ(error, c.error);
    }
}

// Faults that only show once the roads are laid out.
TEST(CityMap, ALayoutThatDoesNotFitIsReported) {
    // These edits obey the rules for single lines. For example, node Q1 lies more than 1 m from
    // C1, so road Q passes the parser, but the junctions leave no room for it.
    const BrokenCase cases[] = {
        {"stop in a junction", "location 0 ", "location 0 road H2_CD at 140 start 50",
         "location 0's stop runs into a junction"},
        {"start marker in a junction", "location 5 ", "location 5 road VB1 at 62 start 50",
         "location 5's start marker runs into a junction"},
        {"props at a stop", "level 1 benches", "level 1 benches road H2_CD at 40 count 3 length 30",
         "level 1 benches stands in location 0"},
        {"props at a fuel station", "level 1 benches", "level 1 benches road VE2 at 100 count 3 length 30",
         "stands in front of fuel station \"F1\""},
        {"road too short", "", "node Q1 8 238\nroad Q C1 Q1 width 7.5",
         "road \"Q\" is too short for its junctions"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto map = parse_city_map(edited_map(c.line_starts, c.replacement), &error);
        // The parser must accept the map, or the failure below would not come from the layout.
        ASSERT_TRUE(map) << error;
        EXPECT_FALSE(layout_city(*map, &error));
        // The added case spans two lines and its fault is in the second, so the search is for
        // "road Q " there; an empty line_starts, whose first character is the terminator, picks
        // that branch.
        const std::string line = "line " +
                                 std::to_string(line_of(edited_map(c.line_starts, c.replacement),
                                                        c.line_starts[0] ? c.replacement : "road Q ")) +
                                 ": ";
        EXPECT_EQ(error.rfind(line, 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(CityMap, AMissingOrBrokenFileFallsBackOnTheBuiltInTown) {
    const std::string broken = ::testing::TempDir() + "/broken.map";
    std::ofstream(broken) << "map \"Broken\"\nground -100 -100 100 100\nroad R A B\n";
    const std::string unfitting = ::testing::TempDir() + "/unfitting.map";
    // This file parses but fails in the layout, so the fallback is tested for both steps.
    std::ofstream(unfitting) << edited_map("location 0 ", "location 0 road H2_CD at 140 start 50");
    const std::string endless = ::testing::TempDir() + "/endless.map";
    const std::string endless_text = edited_map("block N3 ", "block N3 0 230 1e9 460");
    std::ofstream(endless) << endless_text;
    // Messages about the content name the file without its folder, while an unreadable file is
    // given with its full path. Reading /dev/zero never comes to an end, so that case passes only
    // if the loader stops at the size limit.
    struct Case {
        std::string path;
        std::string line;
    } cases[] = {
        {"/nonexistent/city.map", "City map: cannot read /nonexistent/city.map; using the built-in town"},
        {endless, "City map: endless.map line " + std::to_string(line_of(endless_text, "block N3 ")) +
                      ": x1 1e+09 lies beyond 5000 m from the centre; using the built-in town"},
        {"/dev/zero", "City map: zero: the map is larger than 1 MiB; using the built-in town"},
        {broken, "City map: broken.map line 3: unknown node \"A\"; using the built-in town"},
        {unfitting,
         "City map: unfitting.map line " +
             std::to_string(
                 line_of(edited_map("location 0 ", "location 0 road H2_CD at 140 start 50"), "location 0 ")) +
             ": location 0's stop runs into a junction; using the built-in town"},
    };
    for (const Case& c : cases) {
        // A new engine for each case starts with an empty log, so the single line counted below
        // belongs to this load.
        Engine engine;
        CityLayout layout = load_city_layout(c.path);
        EXPECT_EQ(layout.map.name, "Built-in town");
        EXPECT_EQ(layout.locations.size(), 6u);
        // This must stop the test when nothing was logged, because the next line reads the first
        // entry.
        ASSERT_EQ(engine.log().written(), 1u);
        EXPECT_EQ(engine.log().lines()[0].text, c.line);
    }
    // The good map is the counter-check: it keeps its own name and logs nothing.
    Engine engine;
    EXPECT_EQ(load_city_layout(default_city_map_path()).map.name, "Citybus Town");
    EXPECT_TRUE(engine.log().lines().empty());
}

}  // namespace
}  // namespace citybus
