/*
 * Splits each laid-out road into directed lanes, sampled as points that run the way the traffic
 * drives, and builds the traffic network from them. The lanes end at the junction trims, so the
 * layout must be finished first. Shapes and map roads are read by the same index and must keep the
 * same order.
 */
#include "scenes/city/city_lanes.h"

#include <cmath>

namespace citybus {

namespace {

// Integer division: three lanes give one each way, and a single-lane road still gets one instead
// of none.
int lanes_each_way(const RoadShape& road) { return std::max(1, road.lanes / 2); }

float speed_of(RoadKind kind) {
    switch (kind) {
        case RoadKind::Avenue:
            return kAvenueSpeed;
        case RoadKind::Ring:
            return kRingSpeed;
        case RoadKind::Street:
            break;
    }
    return kStreetSpeed;
}

}  // namespace

// With a half width of 5 m and one lane each way, rank 0 lies at 0.5 * 5 / 1 = 2.5 m. Rank 0 is
// next to the centre line.
float lane_offset(const RoadShape& road, int rank) {
    return (static_cast<float>(rank) + 0.5f) * road.half_width / static_cast<float>(lanes_each_way(road));
}

std::vector<TrafficLaneLayout> traffic_lanes(const CityLayout& layout) {
    std::vector<TrafficLaneLayout> out;
    for (size_t i = 0; i < layout.roads.size(); ++i) {
        const RoadShape& r = layout.roads[i];
        const MapRoad& m = layout.map.roads[i];
        const float s0 = r.trim_a, s1 = r.length - r.trim_b;
        if (s1 - s0 < 1) continue;
        // Arcs get a point about every 2 degrees, at most 3 m apart: radius 40 gives 1.4 m.
        const float step = r.radius != 0 ? std::min(3.0f, std::abs(r.radius) * 0.035f) : 10.0f;
        const int n = std::max(1, static_cast<int>(std::ceil((s1 - s0) / step)));
        const int each = lanes_each_way(r);
        for (int dir : {1, -1}) {
            for (int rank = 0; rank < each; ++rank) {
                TrafficLaneLayout lane;
                lane.road = static_cast<int>(i);
                lane.from_node = dir > 0 ? m.from : m.to;
                lane.to_node = dir > 0 ? m.to : m.from;
                lane.rank = rank;
                lane.lanes = each;
                lane.speed = speed_of(r.kind);
                // Traffic keeps to the right: the right of the road's direction going forward, its left
                // coming back.
                const float lateral = dir * lane_offset(r, rank);
                lane.room_right = r.half_width - lane_offset(r, rank);
                lane.room_left = r.half_width + lane_offset(r, rank);
                for (int k = 0; k <= n; ++k) {
                    const float t = static_cast<float>(k) / n;
                    // Coming back, s falls from s1 to s0, so the points still run from from_node
                    // to to_node.
                    const float s = dir > 0 ? s0 + (s1 - s0) * t : s1 - (s1 - s0) * t;
                    lane.points.push_back(r.at(s, lateral));
                }
                out.push_back(std::move(lane));
            }
        }
    }
    return out;
}

TrafficNetwork city_traffic_network(const CityLayout& layout) {
    return TrafficNetwork::build(traffic_lanes(layout));
}

}  // namespace citybus
