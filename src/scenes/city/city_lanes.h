#pragma once
// The city's roads as the traffic kit drives them: every road split into its lanes, in the right-hand
// half of each direction, from junction to junction.

#include <vector>

#include "platform/kits/traffic/traffic_network.h"
#include "scenes/city/city_layout.h"

namespace citybus {

// Speed limits, m/s: 40 km/h in the streets, 45 on the avenues, 50 on the ring.
inline constexpr float kStreetSpeed = 11.1f;
inline constexpr float kAvenueSpeed = 12.5f;
inline constexpr float kRingSpeed = 13.9f;

// Lane k of n in a direction lies (k + 0.5) / n of the half road out from the centre line.
float lane_offset(const RoadShape& road, int rank);

std::vector<TrafficLaneLayout> traffic_lanes(const CityLayout& layout);
TrafficNetwork city_traffic_network(const CityLayout& layout);

}  // namespace citybus
