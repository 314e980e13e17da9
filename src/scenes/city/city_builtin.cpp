// The built-in town: what the driving scene falls back on when data/city.map is missing or broken.
// Small (a 440 m square ring with a cross through it) but complete.

#include "scenes/city/city_map.h"

namespace citybus {

namespace {

// Every road has a single use here: stops are on XN, XE, RN1, RE2, RS2 and XW, fuel stations on
// RN2 and RW1, level props on XS, RE1, RS1 and RW2. The layout rejects props too near a stop or
// station on the same road, so a prop moved to another road has to pass those distance checks.
// Each road is 220 m long, which leaves location 0 (stop at 110, start marker 50 m before it at
// 60) well clear of both junctions.
const char* const kBuiltinTown = R"(
map "Built-in town"
ground -400 -400 400 400
sidewalk width 4 kerb 0.15
node NW -220 220
node N 0 220
node NE 220 220
node E 220 0
node SE 220 -220
node S 0 -220
node SW -220 -220
node W -220 0
node C 0 0
road RN1 NW N width 10 kind ring
road RN2 N NE width 10 kind ring
road RE1 NE E width 10 kind ring
road RE2 E SE width 10 kind ring
road RS1 SE S width 10 kind ring
road RS2 S SW width 10 kind ring
road RW1 SW W width 10 kind ring
road RW2 W NW width 10 kind ring
road XN N C width 7.5
road XS C S width 7.5
road XW W C width 7.5
road XE C E width 7.5
block Q1 -220 0 0 220 height 10 30
block Q2 0 0 220 220 height 10 30
block Q3 -220 -220 0 0 height 10 30
block Q4 0 -220 220 0 height 10 30
location 0 road XN at 110 start 50
location 1 road XE at 120 reverse start 50
location 2 road RN1 at 110 start 50
location 3 road RE2 at 120 start 50 bay
location 4 road RS2 at 100 reverse start 50
location 5 road XW at 130 start 50
fuel F1 road RN2 at 110 side left
fuel F2 road RW1 at 110 side left
level 1 cones road XS at 20 side right count 8 length 30
level 5 parked road XS at 60 side left count 4 length 30
level 9 benches road XS at 100 side right count 3 length 30
level 13 barriers road XS at 140 side left count 8 length 16
level 17 skip road XS at 180 side right count 1 length 8
level 2 bins road RE1 at 20 side left count 4 length 40
level 6 cones road RE1 at 70 side right count 8 length 30
level 10 truck road RE1 at 110 side left count 1 length 12
level 14 planters road RE1 at 140 side right count 4 length 40
level 18 parked road RE1 at 185 side left count 3 length 20
level 3 parked road RS1 at 20 side right count 3 length 20
level 7 benches road RS1 at 50 side left count 3 length 30
level 11 cones road RS1 at 90 side right count 10 length 40
level 15 bins road RS1 at 140 side left count 4 length 30
level 19 barriers road RS1 at 180 side right count 6 length 12
level 4 skip road RW2 at 20 side right count 1 length 8
level 8 planters road RW2 at 40 side left count 4 length 40
level 12 parked road RW2 at 90 side right count 4 length 30
level 16 cones road RW2 at 130 side left count 8 length 30
level 20 truck road RW2 at 175 side right count 1 length 12
)";

}  // namespace

// The reference stays valid until the program ends, so callers may keep it without owning the map.
const CityMap& builtin_town() {
    // Parsed on the first call and reused afterwards; C++ guarantees that a local static is
    // initialised once even if several threads arrive together.
    static const CityMap town = [] {
        std::string error;
        auto map = parse_city_map(kBuiltinTown, &error, "built-in town");
        // Checked by the tests: the built-in town always parses.
        return map ? *map : CityMap{};
    }();
    return town;
}

}  // namespace citybus
