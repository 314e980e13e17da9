/*
 * Turns a scene's lane layouts into a graph of measured paths, and answers distance and conflict
 * queries on it. build() copies the usable lanes, links lane ends to lane starts at each node,
 * then appends the curved ways and groups them into junctions with a conflict table. Paths refer
 * to each other by index, so their order must not change afterwards. measure() has to run whenever
 * points are set, because the position queries rely on `along` and `length`.
 */
#include "platform/kits/traffic/traffic_network.h"

#include <algorithm>
#include <cmath>

namespace citybus {

namespace {

// Drops the height and normalises; a vertical or zero vector becomes +z, so callers get a unit
// vector without dividing by zero.
Vec3 flat_dir(Vec3 v) {
    v.y = 0;
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : Vec3(0, 0, 1);
}

// Angle from a to b about the vertical, + to the right.
float turn_angle(const Vec3& a, const Vec3& b) {
    // Only the ratio of sine to cosine counts, so the inputs need not be unit length. From +z to
    // +x gives atan2(1, 0), a right turn of 90 degrees.
    return std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z);
}

// The projection is clamped to the segment's ends, and a segment of no length counts as its first
// point.
float segment_distance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-9f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Measures from a's points to b's segments, so the result is as fine as a's point spacing.
float path_gap(const TrafficPath& a, const TrafficPath& b) {
    float best = 1e9f;
    for (const Vec3& p : a.points)
        for (size_t i = 0; i + 1 < b.points.size(); ++i)
            best = std::min(best, segment_distance(p, b.points[i], b.points[i + 1]));
    return best;
}

// A way from the end of one lane to the start of another: a cubic curve along both lanes' directions.
TrafficPath make_way(const TrafficPath& in, const TrafficPath& out, int in_index, int out_index) {
    TrafficPath w;
    const Vec3 p0 = in.points.back(), p3 = out.points.front();
    const Vec3 d0 = flat_dir(in.direction_at(in.length)), d1 = flat_dir(out.direction_at(0));
    const float dist = glm::length(p3 - p0);
    float k0 = dist / 3, k1 = dist / 3;
    // Where the two directions' lines meet: a quarter circle's control points lie 0.55 of the way there.
    const float den = d0.x * d1.z - d0.z * d1.x;
    if (std::abs(den) > 0.05f) {
        const Vec3 q = p3 - p0;
        const float t = (q.x * d1.z - q.z * d1.x) / den;
        const float u = (q.x * d0.z - q.z * d0.x) / den;
        if (t > 0.5f && u > 0.5f && t < 2 * dist && u < 2 * dist) k0 = 0.55f * t, k1 = 0.55f * u;
    }
    // The inner control points lie on the lanes' own directions, so a car leaves one lane and
    // joins the next without a kink in its heading.
    const Vec3 p1 = p0 + d0 * k0, p2 = p3 - d1 * k1;
    // Longer gaps get more segments, with four as the least: 12 m gives 8 segments and 9 points.
    const int n = std::max(4, static_cast<int>(std::ceil(dist / 1.5f)));
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n, u = 1 - t;
        w.points.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
    }
    // The radius below is worked out from the length, so the curve is measured first.
    measure(w);
    const float angle = std::abs(turn_angle(d0, d1));
    const float limit = std::min(in.speed, out.speed);
    // A nearly straight way keeps the lower of the two lanes' limits, and this branch also keeps a
    // tiny angle out of the division below.
    if (angle < glm::radians(15.0f)) {
        w.speed = limit;
    } else {
        // Round a bend at about 2.2 m/s² across.
        const float radius = w.length / angle;
        // From v² = a·r: a way 15.7 m long through 90 degrees (1.57 rad) has a radius of 10 m, so
        // about 4.7 m/s.
        w.speed = std::clamp(std::sqrt(2.2f * radius), 3.0f, limit);
    }
    w.from_path = in_index;
    w.to_path = out_index;
    w.from_node = w.to_node = in.to_node;
    return w;
}

}  // namespace

// A running total, so `along` never decreases, which the binary searches below depend on. Points
// (0,0,0), (3,0,0), (3,0,4) give 0, 3, 7 and a length of 7.
void measure(TrafficPath& path) {
    path.along.assign(path.points.size(), 0);
    float s = 0;
    for (size_t i = 1; i < path.points.size(); ++i) {
        s += glm::length(path.points[i] - path.points[i - 1]);
        path.along[i] = s;
    }
    path.length = s;
}

Vec3 TrafficPath::point_at(float s) const {
    if (points.size() < 2) return points.empty() ? Vec3(0) : points.front();
    if (s <= 0) return points.front();
    if (s >= length) return points.back();
    // Finds the first point beyond s; the segment starts one before it. With `along` 0, 3, 7 and s
    // = 5, i is 2, a is 1 and t is 0.5. The early returns above keep i from being 0.
    const size_t i = static_cast<size_t>(std::upper_bound(along.begin(), along.end(), s) - along.begin());
    const size_t a = std::min(i, points.size() - 1) - 1;
    const float seg = along[a + 1] - along[a];
    const float t = seg > 1e-6f ? (s - along[a]) / seg : 0;
    return points[a] + (points[a + 1] - points[a]) * t;
}

Vec3 TrafficPath::direction_at(float s) const {
    if (points.size() < 2) return {0, 0, 1};
    size_t i = static_cast<size_t>(std::upper_bound(along.begin(), along.end(), std::clamp(s, 0.0f, length)) -
                                   along.begin());
    // At the very end the search runs past the last point, so the index is brought back to the
    // last segment.
    i = std::clamp<size_t>(i, 1, points.size() - 1);
    const Vec3 d = points[i] - points[i - 1];
    const float l = glm::length(d);
    return l > 1e-6f ? d / l : Vec3(0, 0, 1);
}

// Tries each segment and keeps the nearest; on a tie the earlier one wins. With fewer than two
// points it returns 0 and an offset of 1e9.
float TrafficPath::closest(const Vec3& p, float* offset) const {
    float best = 1e9f, best_s = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec3 a = points[i], ab = points[i + 1] - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 1e-9f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(p - (a + ab * t));
        if (d < best) best = d, best_s = along[i] + t * (along[i + 1] - along[i]);
    }
    if (offset) *offset = best;
    return best_s;
}

bool TrafficNetwork::conflict(int way_a, int way_b) const {
    if (way_a < 0 || way_b < 0 || way_a >= static_cast<int>(paths.size()) ||
        way_b >= static_cast<int>(paths.size()))
        return false;
    const TrafficPath& a = paths[way_a];
    const TrafficPath& b = paths[way_b];
    // Lanes have junction -1, so a lane conflicts with nothing, nor do ways of different
    // junctions.
    if (a.junction < 0 || a.junction != b.junction) return false;
    // The table is indexed by place within the junction, so way_slot translates the path indexes
    // first.
    return junctions[a.junction].conflicts[way_slot[way_a]][way_slot[way_b]] != 0;
}

float TrafficNetwork::lane_length() const {
    float total = 0;
    for (int i = 0; i < lane_count; ++i) total += paths[i].length;
    return total;
}

TrafficNetwork TrafficNetwork::build(const std::vector<TrafficLaneLayout>& lanes) {
    TrafficNetwork net;
    for (const TrafficLaneLayout& lane : lanes) {
        // A dropped layout leaves no gap, so path indexes count only the lanes kept.
        if (lane.points.size() < 2) continue;
        TrafficPath p;
        p.points = lane.points;
        p.road = lane.road;
        p.from_node = lane.from_node;
        p.to_node = lane.to_node;
        p.rank = lane.rank;
        p.lanes = std::max(1, lane.lanes);
        p.speed = lane.speed;
        p.room_left = lane.room_left;
        p.room_right = lane.room_right;
        measure(p);
        net.paths.push_back(std::move(p));
    }
    net.lane_count = static_cast<int>(net.paths.size());

    int max_node = -1;
    for (const TrafficPath& p : net.paths) max_node = std::max({max_node, p.from_node, p.to_node});
    std::vector<std::vector<int>> incoming(max_node + 1), outgoing(max_node + 1);
    for (int i = 0; i < net.lane_count; ++i) {
        // A negative node means the lane is not joined to anything at that end.
        if (net.paths[i].to_node >= 0) incoming[net.paths[i].to_node].push_back(i);
        if (net.paths[i].from_node >= 0) outgoing[net.paths[i].from_node].push_back(i);
    }

    // Ways are gathered apart until linking is done: adding them to net.paths now could move the
    // lanes that link() holds references to, and lanes must come first.
    std::vector<TrafficPath> ways;
    std::vector<int> way_node;
    auto link = [&](int in, int out) {
        const TrafficPath& a = net.paths[in];
        const TrafficPath& b = net.paths[out];
        // Roads that simply run on into each other need no way across.
        if (glm::length(b.points.front() - a.points.back()) < 0.5f &&
            std::abs(turn_angle(a.direction_at(a.length), b.direction_at(0))) < glm::radians(10.0f)) {
            net.paths[in].next.push_back(out);
            return;
        }
        ways.push_back(make_way(a, b, in, out));
        way_node.push_back(a.to_node);
    };
    for (int node = 0; node <= max_node; ++node) {
        for (int in : incoming[node]) {
            const TrafficPath& a = net.paths[in];
            // Counts both curved ways and direct links, so the check after the loop can tell
            // whether this lane got any.
            const size_t before = ways.size() + net.paths[in].next.size();
            for (int out : outgoing[node]) {
                const TrafficPath& b = net.paths[out];
                // Turning back is left to the fallback below. Lanes without a road number (-1) are
                // not treated as sharing one.
                if (b.road == a.road && a.road >= 0) continue;
                const float turn = turn_angle(a.direction_at(a.length), b.direction_at(0));
                bool allowed;
                // Within 35 degrees counts as straight on. Surplus outer lanes squeeze into the
                // outermost one: rank 2 entering a road of two lanes goes to min(2, 1) = 1.
                if (std::abs(turn) < glm::radians(35.0f))
                    allowed = b.rank == std::min(a.rank, b.lanes - 1);
                else if (turn > 0)
                    allowed = a.rank == a.lanes - 1 && b.rank == b.lanes - 1;
                else
                    allowed = a.rank == 0 && b.rank == 0;
                if (allowed) link(in, out);
            }
            // Nothing was added. Besides a dead end, this catches a lane whose rank allows none of
            // the turns, such as the middle of three where only side roads lead off.
            if (ways.size() + net.paths[in].next.size() == before)
                for (int out : outgoing[node])
                    if (net.paths[out].road == a.road && net.paths[out].rank == 0) link(in, out);
        }
    }

    // Ways become paths, grouped into a junction per node.
    std::vector<int> junction_of(max_node + 1, -1);
    for (size_t w = 0; w < ways.size(); ++w) {
        const int node = way_node[w];
        // A junction is made with its first way, so a node where roads only run on directly gets
        // none.
        if (junction_of[node] < 0) {
            junction_of[node] = static_cast<int>(net.junctions.size());
            net.junctions.push_back({});
            net.junctions.back().node = node;
        }
        const int index = static_cast<int>(net.paths.size());
        ways[w].junction = junction_of[node];
        ways[w].next.push_back(ways[w].to_path);
        net.paths[ways[w].from_path].next.push_back(index);
        net.junctions[junction_of[node]].ways.push_back(index);
        // Moved last, because the lines above still read ways[w]; `index` is the place it lands
        // in.
        net.paths.push_back(std::move(ways[w]));
    }
    // Sized once all paths exist; lanes keep -1.
    net.way_slot.assign(net.paths.size(), -1);
    for (TrafficJunction& j : net.junctions) {
        const size_t n = j.ways.size();
        j.conflicts.assign(n, std::vector<char>(n, 0));
        for (size_t a = 0; a < n; ++a) {
            net.way_slot[j.ways[a]] = static_cast<int>(a);
            for (size_t b = a + 1; b < n; ++b) {
                const TrafficPath& pa = net.paths[j.ways[a]];
                const TrafficPath& pb = net.paths[j.ways[b]];
                // Ways into the same lane always conflict; others do when they come within 2.8 m,
                // so parallel ways 3.5 m apart may be taken together.
                bool c;
                if (pa.from_path == pb.from_path)
                    c = false;  // one behind the other: following keeps them apart
                else if (pa.to_path == pb.to_path)
                    c = true;
                else
                    c = path_gap(pa, pb) < 2.8f;
                j.conflicts[a][b] = j.conflicts[b][a] = c;
            }
        }
    }
    return net;
}

}  // namespace citybus
