#pragma once
// The traffic kit's road network: where its cars may drive. A lane runs along one road in one
// direction, in the right-hand half, from junction to junction; a way crosses a junction from the end
// of an incoming lane to the start of an outgoing one. Plain data, built once from the lanes a scene
// describes, shared by the controller and the tests.

#include <vector>

#include "platform/math.h"

namespace citybus {

struct TrafficPath {
    std::vector<Vec3> points;  // the centre line, at least two points
    std::vector<float> along;  // distance from the first point to each
    float length = 0;
    float speed = 10;                  // m/s: the limit on it
    int junction = -1;                 // a way: its junction; -1 for a lane
    int road = -1;                     // a lane: the road it belongs to
    int from_node = -1, to_node = -1;  // a lane: the nodes at its ends; a way: its node, twice
    int rank = 0;                      // a lane: 0 next to the centre line, counting outwards
    int lanes = 1;                     // a lane: lanes in its direction on its road
    int from_path = -1, to_path = -1;  // a way: the lanes it joins
    std::vector<int> next;             // pieces a car may take after this one
    // Road to either side of the centre line, to the kerbs: room to pull aside round something.
    float room_left = 1.2f, room_right = 1.2f;

    bool is_way() const { return junction >= 0; }
    // Point and unit direction at a distance along (clamped to the piece).
    Vec3 point_at(float s) const;
    Vec3 direction_at(float s) const;
    // The distance along of the nearest point of the centre line; `offset` gets the distance from it.
    float closest(const Vec3& p, float* offset = nullptr) const;
};

struct TrafficJunction {
    int node = -1;
    std::vector<int> ways;  // path indexes
    // conflicts[i][j]: ways i and j (indexes into `ways`) cross or merge, so two cars cannot take both
    // at once.
    std::vector<std::vector<char>> conflicts;
};

// One lane as a scene describes it.
struct TrafficLaneLayout {
    std::vector<Vec3> points;  // in the driving direction
    int road = -1;
    int from_node = -1, to_node = -1;
    int rank = 0;   // 0 next to the centre line
    int lanes = 1;  // lanes in this direction
    float speed = 11;
    float room_left = 1.2f, room_right = 1.2f;  // from the centre line to the kerbs
};

class TrafficNetwork {
public:
    // Lanes keep their order; each junction's ways follow. At a junction an outgoing lane of another
    // road may follow an incoming one: straight on lane for lane, a right turn from the outermost lane
    // into the outermost, a left turn from the innermost into the innermost. A lane with no way on
    // (a dead end) may turn back into its own road.
    static TrafficNetwork build(const std::vector<TrafficLaneLayout>& lanes);

    std::vector<TrafficPath> paths;  // lanes first, then ways
    std::vector<TrafficJunction> junctions;
    std::vector<int> way_slot;  // per path: its index in its junction's `ways`, -1 for lanes
    int lane_count = 0;

    bool conflict(int way_a, int way_b) const;
    float lane_length() const;
};

// Makes `along` and `length` from `points`.
void measure(TrafficPath& path);

}  // namespace citybus
