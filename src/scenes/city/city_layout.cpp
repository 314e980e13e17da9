/*
 * Turns a parsed city map into meshes and placements, or into an error that names the map line at
 * fault. The order of the work matters: road shapes and junction trims come first, then the bays
 * and forecourt gaps that change the kerbs, then the surfaces, then what stands on them, and last
 * the buildings, which keep clear of the rest. Nearly everything is placed through RoadShape, by a
 * distance s along the road and a lateral offset that is positive to the right. Helpers throw when
 * something does not fit, and the throw ends at layout_city; load_city_layout then falls back on
 * the built-in town.
 */
#include "scenes/city/city_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "platform/log.h"

namespace citybus {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A part of the map that does not fit, with the line of the file it comes from.
struct LayoutError {
    // 0 for the ground's bounds, which are reported without a line of their own.
    int line;
    std::string what;
};

// The throw lets helpers several calls deep give up without passing error codes back. It is caught
// in layout_city, so code that uses this must run beneath that function.
void require(bool ok, int line, const std::string& what) {
    if (!ok) throw LayoutError{line, what};
}

// Plane vectors hold world x and z as x and y. Left is the counter-clockwise quarter turn in that
// plane: {1, 0} becomes {0, 1}.
Vec2 left_of(Vec2 d) { return {-d.y, d.x}; }
Vec2 right_of(Vec2 d) { return {d.y, -d.x}; }
Vec3 on_ground(Vec2 p, float y = 0) { return {p.x, y, p.y}; }
Quat facing(Vec2 d) { return look_rotation(Vec3(d.x, 0, d.y)); }
float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float angle_of(Vec2 d) { return std::atan2(d.y, d.x); }
// Flat at both ends, so a bay's taper joins the straight kerb without a kink. A quarter of the way
// gives 0.0625 * 2.5 = 0.156.
float smoothstep01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

// Where two lines p + t d and q + u e cross; false when they run parallel.
bool intersect(Vec2 p, Vec2 d, Vec2 q, Vec2 e, float& t, float& u) {
    // Crossing p + t d = q + u e with e leaves t, and crossing it with d leaves u. For p {0, 0}, d
    // {1, 0}, q {3, -2}, e {0, 1} this gives t = 3 and u = 2, the point {3, 0}. On false, t and u
    // are not written, so test the result before reading them.
    float den = cross2(d, e);
    if (std::abs(den) < 1e-4f) return false;
    Vec2 w = q - p;
    t = cross2(w, e) / den;
    u = cross2(w, d) / den;
    return true;
}

// The look of the city is the same on every run: its own little generator, seeded per block.
class DecorRandom {
public:
    explicit DecorRandom(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    explicit DecorRandom(const std::string& key) : DecorRandom(hash(key)) {}
    // A SplitMix64 step. The result depends on the seed and on how many numbers were drawn before,
    // so adding, removing or reordering a draw changes everything drawn later from the same
    // generator.
    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float range(float lo, float hi) {
        // The top 24 bits divided by 2^24 give a fraction from 0 to just below 1, and 24 bits are
        // what a float holds exactly.
        return lo + (hi - lo) * static_cast<float>((next() >> 40) / 16777216.0);
    }
    // Gives 0 to n - 1; n must be positive, because a remainder by zero is undefined.
    int pick(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    static uint64_t hash(const std::string& s) {
        uint64_t h = 1469598103934665603ull;
        // Xor and multiply byte by byte, in the manner of FNV-1a. Reading the bytes as unsigned
        // keeps non-ASCII ids from hashing differently where char is signed. std::hash would not
        // promise the same city with every standard library.
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        return h;
    }
    uint64_t m_state;
};

const Color kAsphalt{0.22f, 0.22f, 0.24f, 1};
const Color kRingAsphalt{0.17f, 0.17f, 0.19f, 1};
const Color kConcrete{0.55f, 0.55f, 0.53f, 1};
const Color kSidewalk{0.63f, 0.61f, 0.58f, 1};
const Color kKerb{0.78f, 0.78f, 0.75f, 1};
const Color kWhiteLine{0.94f, 0.94f, 0.9f, 1};
const Color kYellowLine{0.95f, 0.78f, 0.1f, 1};
const Color kGrass{0.27f, 0.46f, 0.22f, 1};
const Color kPaving{0.5f, 0.49f, 0.46f, 1};

const Color kFacades[] = {
    {0.72f, 0.42f, 0.33f, 1}, {0.83f, 0.77f, 0.64f, 1}, {0.58f, 0.6f, 0.63f, 1}, {0.9f, 0.88f, 0.82f, 1},
    {0.45f, 0.52f, 0.62f, 1}, {0.66f, 0.55f, 0.42f, 1}, {0.78f, 0.66f, 0.5f, 1}, {0.38f, 0.42f, 0.45f, 1},
    {0.62f, 0.7f, 0.66f, 1},  {0.85f, 0.6f, 0.45f, 1},
};

// Lifts the paint 12 mm off the asphalt at height 0, so the two surfaces do not flicker through
// each other.
constexpr float kMarkY = 0.012f;
// Measured outward from the road's edge, while the half length runs along the road both ways from
// the station's middle. The sidewalk gap, concrete, trigger and reserved stretch follow these two
// values; the islands, canopy and kiosk in lay_fuel have fixed offsets and must be moved by hand.
constexpr float kForecourtDepth = 26.0f;
constexpr float kForecourtHalf = 20.0f;

// --- road pieces ------------------------------------------------------------------------------

RoadShape make_shape(const CityMap& map, const MapRoad& r) {
    RoadShape s;
    s.a = map.nodes[r.from].at;
    s.b = map.nodes[r.to].at;
    s.radius = r.radius;
    s.half_width = r.width * 0.5f;
    s.lanes = r.lanes;
    s.kind = r.kind;
    const Vec2 chord = s.b - s.a;
    const float c = glm::length(chord);
    if (r.radius == 0) {
        s.length = c;
    } else {
        const float R = std::abs(r.radius);
        // Half the angle the arc spans, always the shorter way round. A chord of 60 m at radius 50
        // gives asin(0.6) = 0.644 rad, a centre 40 m off the chord and a length of 64.4 m. The
        // clamps here and below keep asin and sqrt in range when the chord reaches the diameter.
        const float half = std::asin(std::min(1.0f, c * 0.5f / R));
        const float off = std::sqrt(std::max(0.0f, R * R - c * c * 0.25f));
        const Vec2 dir = chord / c;
        // A left bend turns about a centre on the left of the chord.
        s.centre = (s.a + s.b) * 0.5f + (r.radius > 0 ? left_of(dir) : right_of(dir)) * off;
        // The start angle is enough: point() and tangent() turn on from it by s / R, in the
        // direction given by the radius's sign.
        s.angle_a = angle_of(s.a - s.centre);
        s.length = R * 2 * half;
    }
    return s;
}

// s values along a stretch: close on arcs and through the bays' tapers, and on every boundary of a
// bay or a gap, so edges follow the kerb.
std::vector<float> samples(const RoadShape& r, float s0, float s1) {
    std::vector<float> ss;
    // ribbon() draws nothing for an empty list, so callers need not test for empty stretches.
    if (s1 <= s0) return ss;
    const float step = r.radius != 0 ? std::min(3.0f, std::abs(r.radius) * 0.035f) : 8.0f;
    const int n = std::max(1, static_cast<int>(std::ceil((s1 - s0) / step)));
    for (int i = 0; i <= n; ++i) ss.push_back(s0 + (s1 - s0) * static_cast<float>(i) / n);
    auto add_dense = [&](float a, float b) {
        // May add values already in the list; the sort and the thinning below take care of that.
        for (float s = std::max(a, s0); s <= std::min(b, s1); s += 1.5f) ss.push_back(s);
    };
    for (const RoadShape::Bay& b : r.bays) {
        add_dense(b.s0 - kBayTaper, b.s0);
        add_dense(b.s1, b.s1 + kBayTaper);
        for (float s : {b.s0 - kBayTaper, b.s0, b.s1, b.s1 + kBayTaper})
            if (s > s0 && s < s1) ss.push_back(s);
    }
    for (const RoadShape::Gap& g : r.gaps)
        for (float s : {g.s0, g.s1})
            if (s > s0 && s < s1) ss.push_back(s);
    std::sort(ss.begin(), ss.end());
    std::vector<float> out;
    // Values within 5 cm of the last one kept are dropped, which avoids sliver quads and repeated
    // points.
    for (float s : ss)
        if (out.empty() || s - out.back() > 0.05f) out.push_back(s);
    // The thinning can swallow the end of the stretch. With 20.00 kept and the end at 20.03, the
    // last value moves to 20.03, so neighbouring pieces still meet.
    if (out.back() < s1) out.back() = s1;
    return out;
}

// Quads between two edges sampled at the same s values.
template <class Edge>
void ribbon(SurfaceMesh& m, const std::vector<float>& ss, Edge edge, const Color& color) {
    // Writing i + 1 < size instead of i < size - 1 matters for an empty list, where the unsigned
    // subtraction would wrap round.
    for (size_t i = 0; i + 1 < ss.size(); ++i) {
        auto [a0, b0] = edge(ss[i]);
        auto [a1, b1] = edge(ss[i + 1]);
        m.add_quad(a0, b0, b1, a1, color);
    }
}

// A band at a fixed pair of lateral offsets (right positive).
void band(SurfaceMesh& m, const RoadShape& r, float s0, float s1, float l0, float l1, float y,
          const Color& c) {
    ribbon(
        m, samples(r, s0, s1),
        [&](float s) {
            return std::pair{r.at(s, l0, y), r.at(s, l1, y)};
        },
        c);
}

// The stretches of one side of a road that carry a sidewalk.
std::vector<std::pair<float, float>> sidewalk_stretches(const RoadShape& r, int side) {
    // Starts with the whole strip between the junction trims and cuts each gap on this side out of
    // it. A strip from 10 to 210 with a gap from 90 to 130 leaves 10 to 90 and 130 to 210. Gaps
    // may come in any order or overlap, and one that covers a whole stretch removes it.
    std::vector<std::pair<float, float>> out{{r.trim_a, r.length - r.trim_b}};
    for (const RoadShape::Gap& g : r.gaps) {
        if (g.side != side) continue;
        std::vector<std::pair<float, float>> next;
        for (auto [a, b] : out) {
            if (g.s1 <= a || g.s0 >= b) {
                next.emplace_back(a, b);
                continue;
            }
            if (g.s0 > a) next.emplace_back(a, g.s0);
            if (g.s1 < b) next.emplace_back(g.s1, b);
        }
        out = std::move(next);
    }
    return out;
}

// --- junctions --------------------------------------------------------------------------------

struct RoadEnd {
    int road;
    // True where the road starts at this node, false where it ends here. A road's left and right
    // swap between the two cases when seen from the node.
    bool at_a;
    Vec2 dir;  // away from the node
    // The angle of dir. Sorting by it puts a node's ends in counter-clockwise order, which
    // build_junction needs.
    float phi;
    // Filled once the trims are known: the strip's end on its centre line and its two corners, the
    // one clockwise (right of dir) and the one counter-clockwise.
    Vec2 centre{0}, cw{0}, ccw{0};
};

void trim_junctions(const CityMap& map, std::vector<RoadShape>& roads,
                    std::vector<std::vector<RoadEnd>>& ends_at) {
    // Finds how far each road must stop short of its nodes. The roads must have the same order as
    // map.roads, as both are read by one index.
    ends_at.assign(map.nodes.size(), {});
    for (size_t i = 0; i < map.roads.size(); ++i) {
        const RoadShape& r = roads[i];
        // The tangent at the road's end points into the node, so it is negated to lead away like
        // the one at the start.
        Vec2 da = r.tangent(0), db = -r.tangent(r.length);
        ends_at[map.roads[i].from].push_back({static_cast<int>(i), true, da, angle_of(da)});
        ends_at[map.roads[i].to].push_back({static_cast<int>(i), false, db, angle_of(db)});
    }
    for (auto& ends : ends_at) {
        std::sort(ends.begin(), ends.end(), [](const RoadEnd& a, const RoadEnd& b) { return a.phi < b.phi; });
        for (RoadEnd& e : ends) {
            RoadShape& r = roads[e.road];
            float t = 0;
            bool crossed = false;
            for (const RoadEnd& o : ends) {
                if (&o == &e) continue;
                const float cos_t = std::clamp(glm::dot(e.dir, o.dir), -1.0f, 1.0f);
                if (cos_t < std::cos(glm::radians(160.0f))) continue;  // the road goes straight on
                const float sin_t = std::sqrt(1 - cos_t * cos_t);
                const float hw_o = roads[o.road].half_width;
                // The distance at which this strip's edge clears the other road's edge. Where a
                // street of half width 3.75 meets a ring road of half width 5 at a right angle,
                // the street pulls back 5 m and the ring 3.75 m, each plus the corner allowance.
                // The floor under the sine, about 20 degrees, stops the trim from growing without
                // bound at sharp angles.
                t = std::max(t, (hw_o + r.half_width * std::abs(cos_t)) / std::max(sin_t, 0.34f));
                crossed = true;
            }
            // A dead end or a road going straight on keeps a trim of 0, so its strip runs right up
            // to the node.
            const float trim = crossed ? t + kJunctionCorner : 0;
            (e.at_a ? r.trim_a : r.trim_b) = trim;
            (e.at_a ? r.junction_a : r.junction_b) = ends.size() >= 3;
        }
    }
    // Can only be checked after the loop over the nodes, since a road gets its two trims from two
    // different nodes.
    for (size_t i = 0; i < roads.size(); ++i)
        require(roads[i].length - roads[i].trim_a - roads[i].trim_b >= 6, map.roads[i].line,
                "road \"" + map.roads[i].id + "\" is too short for its junctions");
}

// Runs after the bays are added, because kerb() widens with them and the junction's corners must
// meet the strip's real edge.
void place_road_ends(const std::vector<RoadShape>& roads, std::vector<std::vector<RoadEnd>>& ends_at) {
    for (auto& ends : ends_at)
        for (RoadEnd& e : ends) {
            const RoadShape& r = roads[e.road];
            const float s = e.at_a ? r.trim_a : r.length - r.trim_b;
            e.centre = r.point(s);
            // Right of the direction away from the node is the road's right at its start and its left at
            // its end.
            const Vec2 right = e.at_a ? r.right(s) : -r.right(s);
            // Clockwise is the road's right at its start but its left at its end, so the side
            // passed to kerb() flips too.
            const float cw_kerb = r.kerb(s, e.at_a ? 1 : -1), ccw_kerb = r.kerb(s, e.at_a ? -1 : 1);
            e.cw = e.centre + right * cw_kerb;
            e.ccw = e.centre - right * ccw_kerb;
        }
}

// The counter-clockwise turn from a to b, above 0 and up to a full circle. From 3.0 to -3.0 rad
// the difference of -6 becomes 0.283, the short way across the wrap.
float gap_angle(const RoadEnd& a, const RoadEnd& b) {
    float d = b.phi - a.phi;
    while (d <= 0) d += 2 * kPi;
    return d;
}

void build_junction(const std::vector<RoadEnd>& ends, float sidewalk, float kerb_h, SurfaceMesh& surface,
                    SurfaceMesh& walks, const Color& asphalt) {
    // Walks the ends counter-clockwise. Each strip adds its two corners to the asphalt patch, and
    // each pair of neighbours gets a raised sidewalk corner between them. A dead end has no
    // neighbour to join.
    if (ends.size() < 2) return;
    std::vector<Vec3> patch;
    const size_t n = ends.size();
    for (size_t k = 0; k < n; ++k) {
        const RoadEnd& e = ends[k];
        const RoadEnd& f = ends[(k + 1) % n];
        patch.push_back(on_ground(e.cw));
        patch.push_back(on_ground(e.ccw));
        const float gap = gap_angle(e, f);

        // The corner between this road's counter-clockwise kerb and the next road's clockwise kerb.
        std::vector<Vec2> inner{e.ccw}, outer;
        // The back edge of this road's sidewalk at the strip's end; q2 is the same for the next
        // road. Both match where lay_out ends the straight sidewalks.
        const Vec2 q = e.ccw + left_of(e.dir) * sidewalk;
        const Vec2 q2 = f.cw + right_of(f.dir) * sidewalk;
        outer.push_back(q);
        float t = 0, u = 0;
        // Between 175 and 185 degrees neither case applies: the edges are nearly parallel and
        // would cross far away or not at all, so the corner runs straight from one road to the
        // next.
        if (gap > glm::radians(185.0f)) {
            // The outside of a bend: the road edges meet behind the strips' ends.
            if (intersect(e.ccw, e.dir, f.cw, f.dir, t, u) && t < 0 && u < 0 && t > -60 && u > -60) {
                // A negative t lies behind the strip's end, towards the node. The point goes into
                // the patch as well, so the asphalt fills the bend out to the kerb.
                Vec2 j = e.ccw + e.dir * t;
                inner.push_back(j);
                patch.push_back(on_ground(j));
            }
            if (intersect(q, e.dir, q2, f.dir, t, u) && t < 0 && u < 0 && t > -70 && u > -70)
                outer.push_back(q + e.dir * t);
        } else if (gap < glm::radians(175.0f)) {
            // The inside of a corner: the sidewalks' back edges meet ahead of both strips' ends,
            // so t and u must be positive. If they do not, the back of the corner is left as a
            // straight cut.
            if (intersect(q, e.dir, q2, f.dir, t, u) && t > 0 && u > 0 && t < 40 && u < 40)
                outer.push_back(q + e.dir * t);
        }
        inner.push_back(f.cw);
        outer.push_back(q2);

        std::vector<Vec3> top;
        for (Vec2 p : inner) top.push_back(on_ground(p, kerb_h));
        // The outer edge is added backwards, so that the two edges form one closed outline instead
        // of crossing over.
        for (auto it = outer.rbegin(); it != outer.rend(); ++it) top.push_back(on_ground(*it, kerb_h));
        walks.add_polygon(top, kSidewalk);
        for (size_t i = 0; i + 1 < inner.size(); ++i)
            walks.add_quad(on_ground(inner[i]), on_ground(inner[i + 1]), on_ground(inner[i + 1], kerb_h),
                           on_ground(inner[i], kerb_h), kKerb);
        for (size_t i = 0; i + 1 < outer.size(); ++i)
            walks.add_quad(on_ground(outer[i], -0.03f), on_ground(outer[i + 1], -0.03f),
                           on_ground(outer[i + 1], kerb_h), on_ground(outer[i], kerb_h), kKerb);
    }
    // Waits for the loop to finish, as the outline takes points from every end. It may be concave,
    // which add_polygon's ear clipping can handle.
    surface.add_polygon(patch, asphalt);
}

// --- markings ---------------------------------------------------------------------------------

void dashed(SurfaceMesh& m, const RoadShape& r, float lateral, float width, float dash, float gap,
            const Color& c) {
    // Keeps the dashes 1 m off both junctions. The last dash is cut at s1 instead of running past
    // it.
    const float s0 = r.trim_a + 1, s1 = r.length - r.trim_b - 1;
    for (float s = s0; s < s1; s += dash + gap)
        band(m, r, s, std::min(s + dash, s1), lateral - width / 2, lateral + width / 2, kMarkY, c);
}

void mark_road(SurfaceMesh& m, const RoadShape& r) {
    const float s0 = r.trim_a, s1 = r.length - r.trim_b;
    if (r.lanes >= 4) {
        band(m, r, s0, s1, -0.24f, -0.1f, kMarkY, kYellowLine);
        band(m, r, s0, s1, 0.1f, 0.24f, kMarkY, kYellowLine);
        // A quarter of the road's width on each side, which is the border between the two lanes of
        // one direction on a four-lane road.
        dashed(m, r, -r.half_width / 2, 0.13f, 3, 6, kWhiteLine);
        dashed(m, r, r.half_width / 2, 0.13f, 3, 6, kWhiteLine);
    } else if (r.lanes >= 2) {
        if (r.kind == RoadKind::Avenue)
            band(m, r, s0, s1, -0.08f, 0.08f, kMarkY, kWhiteLine);
        else
            dashed(m, r, 0, 0.14f, 3, 5, kWhiteLine);
    }
    // Edge lines follow the kerb into bus bays and stop at forecourts.
    for (int side : {1, -1}) {
        for (auto [a, b] : sidewalk_stretches(r, side))
            ribbon(
                m, samples(r, a, b),
                [&](float s) {
                    // Taken from kerb() at each sample, not from the half width, so the line
                    // swings out with a bay.
                    const float k = r.kerb(s, side) - 0.35f;
                    return std::pair{r.at(s, side * k, kMarkY), r.at(s, side * (k - 0.12f), kMarkY)};
                },
                kWhiteLine);
    }
    // Stop lines where traffic comes up to a junction, across its own half of the road.
    if (r.junction_b) band(m, r, s1 - 0.7f, s1 - 0.3f, 0.3f, r.half_width - 0.3f, kMarkY, kWhiteLine);
    // Traffic heading for the road's start drives on the road's left half, hence the negative
    // offsets.
    if (r.junction_a) band(m, r, s0 + 0.3f, s0 + 0.7f, -r.half_width + 0.3f, -0.3f, kMarkY, kWhiteLine);
}

// --- locations --------------------------------------------------------------------------------

// A point of a location in its driving frame: `du` metres along the driving direction from the stop
// point, `l` metres to the right of it.
struct DriveFrame {
    const RoadShape* road;
    float s;
    int side;
    // side is 1 when the bus drives along the road and -1 when it drives against it. Multiplying
    // both offsets by it keeps du forward and l to the right either way. For a reverse stop at
    // 120, du = -50 is road position 170, a place the bus passes before the stop.
    float road_s(float du) const { return s + side * du; }
    Vec3 point(float du, float l, float y = 0) const { return road->at(road_s(du), side * l, y); }
    Vec2 forward(float du) const { return road->tangent(road_s(du)) * static_cast<float>(side); }
    float kerb(float du) const { return road->kerb(road_s(du), side); }
};

OrientedBox box_around(const std::vector<Vec3>& points, Vec2 axis, float y0, float y1) {
    // The axis must have unit length, as the dot products are used as metres. There must also be
    // at least one point, or the starting extremes of 1e9 would end up as the box's size.
    const Vec2 across = right_of(axis);
    float f0 = 1e9f, f1 = -1e9f, r0 = 1e9f, r1 = -1e9f;
    for (const Vec3& p : points) {
        Vec2 q{p.x, p.z};
        f0 = std::min(f0, glm::dot(q, axis));
        f1 = std::max(f1, glm::dot(q, axis));
        r0 = std::min(r0, glm::dot(q, across));
        r1 = std::max(r1, glm::dot(q, across));
    }
    OrientedBox b;
    Vec2 c = axis * ((f0 + f1) / 2) + across * ((r0 + r1) / 2);
    b.center = {c.x, (y0 + y1) / 2, c.y};
    b.size = {r1 - r0, y1 - y0, f1 - f0};
    b.rotation = facing(axis);
    return b;
}

void check_on_strip(const RoadShape& r, const DriveFrame& f, float du0, float du1, int line,
                    const std::string& what) {
    // Testing the two ends is enough, because the strip between the trims is one unbroken range.
    for (float du : {du0, du1}) {
        const float s = f.road_s(du);
        require(s >= r.trim_a + 0.5f && s <= r.length - r.trim_b - 0.5f, line,
                what + " runs into a junction");
    }
}

LocationLayout lay_location(const CityMap& map, const std::vector<RoadShape>& roads, const MapLocation& loc) {
    const RoadShape& r = roads[loc.road];
    const std::string name = "location " + std::to_string(loc.number);
    LocationLayout L;
    L.number = loc.number;
    L.road = loc.road;
    L.side = loc.reverse ? -1 : 1;
    L.bay = loc.bay;
    L.stop_s = loc.at;
    // The start marker lies before the stop in driving direction, which on a reverse location
    // means a larger s: a stop at 120 with 50 m before it starts at 170.
    L.spawn_s = loc.at - L.side * loc.before;
    L.start_distance = loc.before;
    DriveFrame stop{&r, loc.at, L.side};
    check_on_strip(r, stop, kBusLongestRear - 1, kBusFront + 1, loc.line, name + "'s stop");
    check_on_strip(r, stop, -loc.before + kBusLongestRear - 1, -loc.before + kBusFront + 1, loc.line,
                   name + "'s start marker");

    // Includes the bay's depth when there is one, so the stop point moves into the bay with the
    // kerb.
    const float kerb = stop.kerb(0);
    L.stop_position = stop.point(0, kerb - kStopKerbOffset);
    const Vec2 fwd = stop.forward(0);
    L.forward = on_ground(fwd);
    L.stop_rotation = facing(fwd);
    // The width of one lane, used to put the start marker in the middle of the lane at the kerb. A
    // 10 m road with two lanes has 5 m lanes, so the marker lies 5 - 2.5 = 2.5 m from the centre
    // line.
    const float lane = 2 * r.half_width / static_cast<float>(r.lanes);
    L.spawn_position = stop.point(-loc.before, r.half_width - lane / 2);
    L.spawn_rotation = facing(stop.forward(-loc.before));

    // A bus of any length standing at `at` (metres along the road from the stop), lane to kerb.
    auto cover_at = [&](float at) {
        std::vector<Vec3> cover;
        // The extra 0.01 keeps the last step when rounding carries it just past the end. Points
        // are taken every 2 m because on a bend the kerb bulges out beyond a line between the two
        // ends.
        for (float du = at + kBusLongestRear - 2; du <= at + kBusFront + 2.01f; du += 2) {
            cover.push_back(stop.point(du, -0.5f));
            cover.push_back(stop.point(du, stop.kerb(du) + 0.6f));
        }
        return cover;
    };
    L.trigger = box_around(cover_at(-loc.before), stop.forward(-loc.before), 0, 6);
    L.stop_trigger = box_around(cover_at(0), stop.forward(0), 0, 6);

    const float kh = map.kerb_height;
    // The spots are given in the stop's own frame, so each is turned by the stop's rotation before
    // its position is added.
    for (int i = 0; i < kWaitingSpots; ++i)
        L.waiting_spots.push_back(L.stop_position + L.stop_rotation * stop_waiting_spot(i, kh));
    // Half the box's height above the sidewalk plus half its width beyond the kerb, so it stands
    // on the sidewalk with one long side exactly over the kerb line.
    L.waiting_area.center =
        L.stop_position + L.stop_rotation * Vec3(kStopKerbOffset + 1.5f, kh + 1, kFrontDoorZ + 1.25f);
    L.waiting_area.size = {3.0f, 2.0f, 7.0f};
    L.waiting_area.rotation = L.stop_rotation;
    // The shelter is 1.4 m deep and its middle is 0.8 m from the back edge, which leaves 0.1 m
    // behind it. Its middle is half its height of 2.6 m above the sidewalk.
    L.shelter.center = stop.point(-6, kerb + map.sidewalk_width - 0.8f, kh + 1.3f);
    L.shelter.size = {1.4f, 2.6f, 5.0f};
    L.shelter.rotation = L.stop_rotation;
    L.sign_position = stop.point(kBusFront + 4.5f, kerb + 0.5f, kh);
    return L;
}

// --- fuel stations -----------------------------------------------------------------------------

OrientedBox frame_box(Vec2 origin, Vec2 out, Vec2 along, float u, float v, float y, Vec3 size) {
    // u counts outward from the road's edge and v along the road. y is the height of the box's
    // middle, not of its foot.
    OrientedBox b;
    Vec2 c = origin + out * u + along * v;
    b.center = {c.x, y, c.y};
    b.size = size;  // x across the road's direction, z along it
    b.rotation = facing(along);
    return b;
}

FuelLayout lay_fuel(const RoadShape& r, const MapFuelStation& f, SurfaceMesh& surface) {
    const int side = f.left ? -1 : 1;
    require(f.at - kForecourtHalf >= r.trim_a + 2 && f.at + kForecourtHalf <= r.length - r.trim_b - 2, f.line,
            "fuel station \"" + f.id + "\" runs into a junction");
    // Both directions are taken once, at the station's middle, so the forecourt is a true
    // rectangle even beside a bend.
    const Vec2 along = r.tangent(f.at), out = r.right(f.at) * static_cast<float>(side);
    const Vec2 edge = r.point(f.at) + out * r.half_width;
    auto P = [&](float u, float v) { return on_ground(edge + out * u + along * v); };
    // Goes into the road surface and not a mesh of its own, so nav_geometry() includes the
    // forecourt.
    surface.add_quad(P(0, -kForecourtHalf), P(0, kForecourtHalf), P(kForecourtDepth, kForecourtHalf),
                     P(kForecourtDepth, -kForecourtHalf), kConcrete);

    FuelLayout F;
    F.id = f.id;
    F.area = frame_box(edge, out, along, kForecourtDepth / 2, 0, 3, {kForecourtDepth, 6, 2 * kForecourtHalf});
    // Each bay lies on the road side of its island: the first spans 3.5 to 6.9 m out and its
    // island 8.3 to 9.7, the second 11.9 to 15.3 and its island 16.3 to 17.7. That is why the
    // pumps face back towards the road.
    const float islands[] = {9, 17}, bays[] = {5.2f, 13.6f};
    for (int i = 0; i < 2; ++i) {
        F.islands.push_back(frame_box(edge, out, along, islands[i], 0, 0.1f, {1.4f, 0.2f, 12}));
        // The pillars reach from 0.2 m, the top of the island, to 5.6 m, the underside of the
        // canopy. Changing one of these heights means changing the others.
        for (float v : {-5.5f, 5.5f})
            F.pillars.push_back(frame_box(edge, out, along, islands[i], v, 2.9f, {0.4f, 5.4f, 0.4f}));
        FuelBayLayout bay;
        bay.trigger = frame_box(edge, out, along, bays[i], 0, 2.25f, {3.4f, 4.5f, 13});
        Vec2 pump = edge + out * islands[i] + along * 0.0f;
        bay.pump_position = on_ground(pump, 0.2f);
        bay.pump_rotation = facing(-out);
        bay.nozzle_rest = on_ground(pump - out * 0.55f, 1.3f);
        F.bays.push_back(bay);
    }
    F.canopy = frame_box(edge, out, along, 13, 0, 5.85f, {20, 0.5f, 22});
    // Spans 27 to 35 m out, just behind the concrete, which ends at 26. The box that lay_out keeps
    // clear reaches 39 m and covers it.
    F.kiosk = frame_box(edge, out, along, 31, 8, 2, {8, 4, 12});
    return F;
}

// --- level props ------------------------------------------------------------------------------

std::vector<PropLayout> lay_props(const CityMap& map, const RoadShape& r, const MapLevelProps& g) {
    const int side = g.left ? -1 : 1;
    std::vector<PropLayout> out;
    const float kh = map.kerb_height, sw = map.sidewalk_width;
    // l is measured towards the props' own side, so the cases below need no sign for left or
    // right.
    auto put = [&](float s, float l, float y, Vec2 dir, int variant) {
        PropLayout p;
        p.kind = g.kind;
        p.position = r.at(s, side * l, y);
        p.rotation = facing(dir);
        p.variant = variant;
        out.push_back(p);
    };
    const int n = g.count;
    for (int i = 0; i < n; ++i) {
        // Four props over 40 m from 20 stand at 25, 35, 45 and 55 here. The cones use the next
        // line instead, which puts the first and last on the ends of the stretch: 20, 33.3, 46.7
        // and 60. A single cone stands at the start, which also avoids dividing by zero.
        const float even = g.at + (i + 0.5f) * g.length / n;  // spaced through the stretch
        const float along = n > 1 ? g.at + g.length * i / (n - 1) : g.at;
        const Vec2 t = r.tangent(even), own_way = t * static_cast<float>(side);
        const Vec2 to_road = r.right(even) * static_cast<float>(-side);
        const float k = r.kerb(even, side);
        switch (g.kind) {
            case PropKind::Cones: {
                // Closes the kerb lane, tapering in from the kerb over the first quarter.
                const float inner = r.lanes >= 4 ? r.half_width * 0.5f + 0.3f : 0.6f;
                // With eight cones f is 0, 0.57 and then 1 from the third on. Fewer than four
                // cannot form a taper and stand on the inner line at once.
                const float f = n >= 4 ? std::min(1.0f, (static_cast<float>(i) / (n - 1)) / 0.25f) : 1.0f;
                put(along, glm::mix(r.kerb(along, side) - 0.5f, inner, f), 0, r.tangent(along), i % 2);
                break;
            }
            case PropKind::Barriers:
                put(even, k - 1.0f, 0, t, i % 2);
                break;
            case PropKind::Parked:
                // Faces the way traffic drives on that side of the road, as a truck does below.
                put(even, k - 1.1f, 0, own_way, i);
                break;
            case PropKind::Benches:
                put(even, k + sw - 0.7f, kh, to_road, i);
                break;
            case PropKind::Bins:
                put(even, k + 0.5f, kh, t, i);
                break;
            case PropKind::Planters:
                put(even, k + sw - 1.0f, kh, t, i);
                break;
            case PropKind::Skip:
                put(even, k - 1.3f, 0, t, i);
                break;
            case PropKind::Truck:
                put(even, k - 1.45f, 0, own_way, i);
                break;
        }
    }
    return out;
}

// Props on the sidewalk reserve their stretch in lay_out, so that no lamp or tree is put among
// them. Props on the road leave the sidewalk free.
bool on_sidewalk(PropKind k) {
    return k == PropKind::Benches || k == PropKind::Bins || k == PropKind::Planters;
}

// --- what buildings keep clear of --------------------------------------------------------------

class Clearance {
public:
    // Edge length of a grid cell in metres. The discs go through the grid because the roads add
    // one every 2 m; the boxes, one per fuel station, are simply all tested.
    static constexpr float kCell = 40;
    void add_disc(Vec2 p, float r) {
        m_discs.push_back({p, r});
        auto [x0, z0] = cell(p - Vec2(r));
        auto [x1, z1] = cell(p + Vec2(r));
        // A disc is entered in each cell its bounding square touches, so blocked() need only visit
        // the cells under its own footprint. Meeting the same disc in several cells does no harm.
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) m_grid[key(x, z)].push_back(static_cast<int>(m_discs.size() - 1));
    }
    void add_box(const OrientedBox& b) { m_boxes.push_back(b); }
    // Whether an axis-aligned footprint comes closer than `margin` to anything kept clear.
    bool blocked(Vec2 min, Vec2 max, float margin) const {
        auto [x0, z0] = cell(min - Vec2(margin));
        auto [x1, z1] = cell(max + Vec2(margin));
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) {
                auto it = m_grid.find(key(x, z));
                if (it == m_grid.end()) continue;
                for (int i : it->second) {
                    const Disc& d = m_discs[i];
                    // Clamping the centre to the rectangle gives the rectangle's nearest point. A
                    // centre inside it gives distance 0, which counts as blocked.
                    Vec2 q = glm::clamp(d.p, min, max);
                    if (glm::length(q - d.p) < d.r + margin) return true;
                }
            }
        for (const OrientedBox& b : m_boxes) {
            const Vec2 c{b.center.x, b.center.z};
            // Treats the box as a circle round its corners, which may keep more clear than needed
            // but never less. A forecourt's 40 by 48 m box becomes a radius of 31.2 m.
            const float reach = glm::length(Vec2(b.size.x, b.size.z)) / 2 + margin;
            Vec2 q = glm::clamp(c, min, max);
            if (glm::length(q - c) < reach) return true;
        }
        return false;
    }

private:
    struct Disc {
        Vec2 p;
        float r;
    };
    // Rounds down, not towards zero: x = -10 belongs to cell -1, so the cells on both sides of 0
    // keep the same size.
    static std::pair<int, int> cell(Vec2 p) {
        return {static_cast<int>(std::floor(p.x / kCell)), static_cast<int>(std::floor(p.y / kCell))};
    }
    // x fills the upper half and z the lower. Without the unsigned cast a negative z would spread
    // its sign bits over x.
    static int64_t key(int x, int z) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(z); }
    std::vector<Disc> m_discs;
    std::vector<OrientedBox> m_boxes;
    std::unordered_map<int64_t, std::vector<int>> m_grid;
};

// A stretch on one side of one road where lay_out puts no street lamp and no sidewalk tree. s0
// must not exceed s1, or nothing would match.
struct Reserved {
    int road;
    int side;
    float s0, s1;
};

bool reserved(const std::vector<Reserved>& list, int road, int side, float s) {
    for (const Reserved& r : list)
        if (r.road == road && r.side == side && s >= r.s0 && s <= r.s1) return true;
    return false;
}

void lay_block(const MapBlock& b, const Clearance& clear, CityLayout& out) {
    constexpr float kInset = 13;
    const Vec2 lo = b.min + Vec2(kInset), hi = b.max - Vec2(kInset);
    // A block needs 46 m on each side to be used: 46 less twice the inset leaves just 20.
    if (hi.x - lo.x < 20 || hi.y - lo.y < 20) return;
    out.tiles.push_back({lo, hi, b.kind == MapBlock::Kind::Park ? kGrass : kPaving});
    // Seeded by the block's id, so a block's random draws do not depend on the other blocks or on
    // their order.
    DecorRandom rnd(b.id);
    if (b.kind == MapBlock::Kind::Park) {
        for (float x = lo.x + 6; x < hi.x - 4; x += 16)
            for (float z = lo.y + 6; z < hi.y - 4; z += 16) {
                Vec2 p{x + rnd.range(-5, 5), z + rnd.range(-5, 5)};
                if (clear.blocked(p, p, 3)) continue;
                out.trees.push_back({on_ground(p), rnd.range(5, 9), rnd.range(2.5f, 4.5f)});
            }
        return;
    }
    auto building = [&](Vec2 a, Vec2 c) {
        // Returns before any number is drawn. A footprint that becomes blocked or free therefore
        // also changes the buildings laid after it in this block.
        if (clear.blocked(a, c, 1.5f)) return;
        BuildingLayout B;
        float h = rnd.range(b.min_height, b.max_height);
        // With a top height of 30 m, a tower of 28 * 1.6 = 44.8 m is held to 42.
        if (rnd.pick(6) == 0) h = std::min(b.max_height * 1.4f, h * 1.6f);  // now and then a tower
        B.center = {(a.x + c.x) / 2, 0, (a.y + c.y) / 2};
        B.size = {c.x - a.x, h, c.y - a.y};
        B.color = kFacades[rnd.pick(static_cast<int>(std::size(kFacades)))];
        B.roof = lerp(B.color, Color{0.2f, 0.2f, 0.22f, 1}, 0.6f);
        out.buildings.push_back(B);
    };
    // No deeper than half the plot, so that rows on opposite sides cannot overlap.
    const float max_depth_z = std::min(22.0f, (hi.y - lo.y) / 2),
                max_depth_x = std::min(22.0f, (hi.x - lo.x) / 2);
    // North and south rows run the whole width; west and east rows fill between them.
    for (int row = 0; row < 2; ++row) {
        for (float x = lo.x; x < hi.x - 8;) {
            // The last building takes what is left of the row; a rest under 8 m stays empty.
            float w = std::min(rnd.range(14, 30), hi.x - x);
            if (w < 8) break;
            float d = rnd.range(std::min(12.0f, max_depth_z), max_depth_z);
            if (row == 0)
                building({x, hi.y - d}, {x + w, hi.y});
            else
                building({x, lo.y}, {x + w, lo.y + d});
            x += w + rnd.range(0, 3);
        }
    }
    for (int col = 0; col < 2; ++col) {
        // Leaves 22 m at both ends, the greatest depth of the north and south rows, so the corners
        // are not built on twice.
        for (float z = lo.y + 22; z < hi.y - 22 - 8;) {
            float w = std::min(rnd.range(14, 30), hi.y - 22 - z);
            if (w < 8) break;
            float d = rnd.range(std::min(12.0f, max_depth_x), max_depth_x);
            if (col == 0)
                building({lo.x, z}, {lo.x + d, z + w});
            else
                building({hi.x - d, z}, {hi.x, z + w});
            z += w + rnd.range(0, 3);
        }
    }
}

CityLayout lay_out(const CityMap& map) {
    CityLayout out;
    // The layout carries its own copy of the map, so it can outlive the one passed in.
    // traffic_lanes reads the nodes from it.
    out.map = map;
    for (const MapRoad& r : map.roads) out.roads.push_back(make_shape(map, r));
    std::vector<std::vector<RoadEnd>> ends_at;
    trim_junctions(map, out.roads, ends_at);

    // Bays and forecourts change the kerbs, so they come before any surface.
    for (const MapLocation& loc : map.locations) {
        if (!loc.bay) continue;
        const int side = loc.reverse ? -1 : 1;
        // On a reverse location the rear end has the larger s, so the two are put in order before
        // they are stored; kerb() expects s0 below s1.
        float a = loc.at + side * (kBusLongestRear - 1), b = loc.at + side * (kFrontDoorZ + 4.6f);
        out.roads[loc.road].bays.push_back({std::min(a, b), std::max(a, b), side});
    }
    for (const MapFuelStation& f : map.fuel_stations)
        out.roads[f.road].gaps.push_back({f.at - kForecourtHalf, f.at + kForecourtHalf, f.left ? -1 : 1});
    place_road_ends(out.roads, ends_at);

    const float sw = map.sidewalk_width, kh = map.kerb_height;
    for (const RoadShape& r : out.roads) {
        const Color& asphalt = r.kind == RoadKind::Ring ? kRingAsphalt : kAsphalt;
        ribbon(
            out.road_surface, samples(r, r.trim_a, r.length - r.trim_b),
            [&](float s) {
                // From kerb to kerb, so the asphalt widens into the bays.
                return std::pair{r.at(s, -r.kerb(s, -1)), r.at(s, r.kerb(s, 1))};
            },
            asphalt);
        for (int side : {1, -1}) {
            for (auto [a, b] : sidewalk_stretches(r, side)) {
                auto ss = samples(r, a, b);
                // The signed offset of the kerb, or of a line `extra` metres behind it, on this
                // side of the road.
                auto lat = [&](float s, float extra) { return side * (r.kerb(s, side) + extra); };
                ribbon(
                    out.sidewalks, ss,
                    [&](float s) {
                        return std::pair{r.at(s, lat(s, 0), kh), r.at(s, lat(s, sw), kh)};
                    },
                    kSidewalk);
                ribbon(
                    out.sidewalks, ss,
                    [&](float s) {
                        return std::pair{r.at(s, lat(s, 0), 0), r.at(s, lat(s, 0), kh)};
                    },
                    kKerb);
                ribbon(
                    out.sidewalks, ss,
                    [&](float s) {
                        return std::pair{r.at(s, lat(s, sw), -0.03f), r.at(s, lat(s, sw), kh)};
                    },
                    kKerb);
                // Where a forecourt cuts the sidewalk, close its ends.
                for (float s : {a, b}) {
                    // Looks 10 cm past the end of the stretch: an end at a forecourt gets a
                    // closing face, one at a junction stays open and joins the corner piece.
                    if (!r.in_gap(s + (s == a ? -0.1f : 0.1f), side)) continue;
                    out.sidewalks.add_quad(r.at(s, lat(s, 0), 0), r.at(s, lat(s, sw), 0),
                                           r.at(s, lat(s, sw), kh), r.at(s, lat(s, 0), kh), kKerb);
                }
            }
        }
        mark_road(out.markings, r);
    }
    for (size_t n = 0; n < ends_at.size(); ++n) {
        const auto& ends = ends_at[n];
        bool trimmed = false;
        for (const RoadEnd& e : ends) {
            const RoadShape& r = out.roads[e.road];
            trimmed = trimmed || (e.at_a ? r.trim_a : r.trim_b) > 0;
        }
        // Where no strip was cut back, the roads already meet at the node and there is no hole to
        // fill.
        if (trimmed) build_junction(ends, sw, kh, out.road_surface, out.sidewalks, kAsphalt);
    }

    std::vector<Reserved> keep_free;
    Clearance clear;
    for (const MapLocation& loc : map.locations) {
        LocationLayout L = lay_location(map, out.roads, loc);
        // The stop with its bay's tapers.
        const float a = L.stop_s + L.side * -36.0f, b = L.stop_s + L.side * 24.0f;
        // A forward stop at 110 reserves 74 to 134; a reverse one at 120 reserves 96 to 156.
        keep_free.push_back({L.road, L.side, std::min(a, b), std::max(a, b)});
        // The bus stop box on the road.
        const RoadShape& r = out.roads[L.road];
        DriveFrame f{&r, L.stop_s, L.side};
        const float k = f.kerb(0);
        for (auto [u0, u1, l0, l1] :
             {std::array<float, 4>{kBusLongestRear - 0.5f, kBusFront + 0.5f, k - 0.45f, k - 0.3f},
              std::array<float, 4>{kBusLongestRear - 0.5f, kBusFront + 0.5f, k - 3.15f, k - 3.0f},
              std::array<float, 4>{kBusLongestRear - 0.5f, kBusLongestRear - 0.35f, k - 3.0f, k - 0.45f},
              std::array<float, 4>{kBusFront + 0.35f, kBusFront + 0.5f, k - 3.0f, k - 0.45f}}) {
            const float s0 = std::min(f.road_s(u0), f.road_s(u1)), s1 = std::max(f.road_s(u0), f.road_s(u1));
            // 2 mm above the other markings, because the box's kerb side overlaps the white edge
            // line.
            band(out.markings, r, s0, s1, L.side * l0, L.side * l1, kMarkY + 0.002f, kYellowLine);
        }
        out.locations.push_back(std::move(L));
    }
    for (const MapFuelStation& f : map.fuel_stations) {
        FuelLayout F = lay_fuel(out.roads[f.road], f, out.road_surface);
        keep_free.push_back({f.road, f.left ? -1 : 1, f.at - kForecourtHalf - 3, f.at + kForecourtHalf + 3});
        const RoadShape& r = out.roads[f.road];
        const Vec2 outward = r.right(f.at) * (f.left ? -1.0f : 1.0f);
        // Covers 1 m on the road side of the edge to 39 m outward, and 4 m beyond each end of the
        // forecourt.
        clear.add_box(frame_box(r.point(f.at) + outward * r.half_width, outward, r.tangent(f.at), 19, 0, 0,
                                {40, 1, 2 * kForecourtHalf + 8}));
        out.fuel_stations.push_back(std::move(F));
    }

    // Sized up front so that a level without props still has an empty entry and level n is always
    // found at n - 1.
    out.levels.assign(kLevelCount, {});
    for (const MapLevelProps& g : map.level_props) {
        const RoadShape& r = out.roads[g.road];
        const std::string name = "level " + std::to_string(g.level) + " " + prop_kind_name(g.kind);
        require(g.at >= r.trim_a + 1 && g.at + g.length <= r.length - r.trim_b - 1, g.line,
                name + " runs into a junction");
        for (const LocationLayout& L : out.locations) {
            if (L.road != g.road) continue;
            // The whole drive from start marker to stop plus 20 m at each end, on both sides of
            // the road. A stop at 110 with its start at 60 keeps 40 to 130 free, so props must end
            // before 40 or begin after 130.
            const float a = std::min(L.stop_s, L.spawn_s) - 20, b = std::max(L.stop_s, L.spawn_s) + 20;
            require(g.at + g.length < a || g.at > b, g.line,
                    name + " stands in location " + std::to_string(L.number));
        }
        for (const MapFuelStation& f : map.fuel_stations)
            require(f.road != g.road || g.at + g.length < f.at - kForecourtHalf - 5 ||
                        g.at > f.at + kForecourtHalf + 5,
                    g.line, name + " stands in front of fuel station \"" + f.id + "\"");
        auto props = lay_props(map, r, g);
        auto& level = out.levels[g.level - 1];
        level.insert(level.end(), props.begin(), props.end());
        // Must come before the lamps and trees below, which read keep_free.
        if (on_sidewalk(g.kind))
            keep_free.push_back({g.road, g.left ? -1 : 1, g.at - 2, g.at + g.length + 2});
    }

    // Street lamps at the kerb and trees at the back of the sidewalk, kept off stops and forecourts.
    for (size_t i = 0; i < out.roads.size(); ++i) {
        const RoadShape& r = out.roads[i];
        for (int side : {1, -1}) {
            for (float s = r.trim_a + 8; s <= r.length - r.trim_b - 8; s += 16) {
                // Lamps take the even places and trees the odd ones. The index comes from s and
                // not from a counter, so a skipped place does not shift the pattern behind it.
                const bool lamp = static_cast<int>(std::lround((s - r.trim_a - 8) / 16)) % 2 == 0;
                if (r.in_gap(s, side) || reserved(keep_free, static_cast<int>(i), side, s)) continue;
                const float k = r.kerb(s, side);
                const Vec2 to_road = r.right(s) * static_cast<float>(-side);
                if (lamp)
                    out.lamps.push_back({r.at(s, side * (k + 0.6f), kh), facing(to_road)});
                else
                    out.trees.push_back({r.at(s, side * (k + sw - 1.1f), kh), 6.5f, 2.6f});
            }
        }
        // Runs from node to node, not just between the trims, so junctions are kept clear as well.
        // The radius reaches the back of the sidewalk on the wider side.
        for (float s = 0; s <= r.length; s += 2)
            clear.add_disc(r.point(s), std::max(r.kerb(s, 1), r.kerb(s, -1)) + sw);
    }
    // Last, since the buildings test against every road and forecourt gathered in `clear`.
    for (const MapBlock& b : map.blocks) lay_block(b, clear, out);
    return out;
}

// Ear clipping on the x-z plane.
std::vector<int> triangulate(const std::vector<Vec2>& poly) {
    const int n = static_cast<int>(poly.size());
    std::vector<int> out;
    if (n < 3) return out;
    float area = 0;
    // Twice the signed area; its sign tells which way round the outline runs. A clockwise one is
    // read backwards below, so the ear test can rely on left turns and the triangles come out
    // counter-clockwise.
    for (int i = 0; i < n; ++i) area += cross2(poly[i], poly[(i + 1) % n]);
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i) idx[i] = area >= 0 ? i : n - 1 - i;
    auto inside = [](Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
        // Strictly inside: a point on an edge, or a repeat of a corner, does not stop an ear from
        // being cut.
        return cross2(b - a, p - a) > 1e-6f && cross2(c - b, p - b) > 1e-6f && cross2(a - c, p - c) > 1e-6f;
    };
    int guard = 0;
    while (idx.size() > 3 && guard++ < 4 * n * n) {
        bool clipped = false;
        const int m = static_cast<int>(idx.size());
        for (int i = 0; i < m; ++i) {
            int ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
            Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            if (cross2(b - a, c - b) <= 1e-7f) continue;  // reflex or flat
            bool ear = true;
            for (int j : idx)
                if (j != ia && j != ib && j != ic && inside(poly[j], a, b, c)) {
                    ear = false;
                    break;
                }
            if (!ear) continue;
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + i);
            clipped = true;
            // Starts again from the first corner, because the erase has shifted the indices and
            // changed the neighbours.
            break;
        }
        if (!clipped) {
            // Degenerate corners left: drop the flattest one.
            idx.erase(idx.begin());
        }
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

}  // namespace

// In the stop's frame, with x to the right and z forward. The kerb is kStopKerbOffset to the
// right, so the row stands 1.4 m behind it. Places 0, 1 and 2 lie at -1, 0.5 and 2 m from the
// front door.
Vec3 stop_waiting_spot(int index, float kerb_height) {
    return {kStopKerbOffset + 1.4f, kerb_height, kFrontDoorZ - 1.0f + 1.5f * static_cast<float>(index)};
}

bool OrientedBox::contains(const Vec3& p, float margin) const {
    // Turning the point into the box's own frame reduces the test to three comparisons. The margin
    // widens every side, and a negative one shrinks the box.
    Vec3 local = glm::inverse(rotation) * (p - center);
    Vec3 half = size * 0.5f + Vec3(margin);
    return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
}

void SurfaceMesh::add_triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Color& color) {
    const int i = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    colors.insert(colors.end(), {color, color, color});
    triangles.insert(triangles.end(), {i, i + 1, i + 2});
}

void SurfaceMesh::add_quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& color) {
    // The corners must be given in order round the outline, as the quad is split along the line
    // from a to c. Its vertices are not shared with neighbouring quads, so colours stay sharp at
    // the borders.
    const int i = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    colors.insert(colors.end(), {color, color, color, color});
    triangles.insert(triangles.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

void SurfaceMesh::add_polygon(const std::vector<Vec3>& polygon, const Color& color) {
    // The triangles are worked out from x and z alone, while the vertices keep their heights. A
    // vertical polygon would collapse to a line here; kerb faces go through add_quad.
    std::vector<Vec2> flat;
    for (const Vec3& p : polygon) flat.push_back({p.x, p.z});
    const int base = static_cast<int>(vertices.size());
    for (const Vec3& p : polygon) {
        vertices.push_back(p);
        colors.push_back(color);
    }
    for (int i : triangulate(flat)) triangles.push_back(base + i);
}

Vec2 RoadShape::point(float s) const {
    if (radius == 0) return length > 0 ? a + (b - a) * (s / length) : a;
    const float R = std::abs(radius);
    // A distance s turns the angle by s / R: 25 m at radius 50 is 0.5 rad, counter-clockwise for a
    // left bend and clockwise for a right one.
    const float ang = angle_a + (radius > 0 ? 1.0f : -1.0f) * s / R;
    return centre + Vec2(std::cos(ang), std::sin(ang)) * R;
}

Vec2 RoadShape::tangent(float s) const {
    if (radius == 0) return length > 0 ? (b - a) / length : Vec2(0, 1);
    const float R = std::abs(radius);
    const float ang = angle_a + (radius > 0 ? 1.0f : -1.0f) * s / R;
    const Vec2 radial{std::cos(ang), std::sin(ang)};
    // The direction of travel is square to the radius: to its left when turning counter-clockwise,
    // to its right when turning clockwise.
    return radius > 0 ? left_of(radial) : right_of(radial);
}

Vec2 RoadShape::right(float s) const { return right_of(tangent(s)); }

Vec3 RoadShape::at(float s, float lateral, float y) const {
    return on_ground(point(s) + right(s) * lateral, y);
}

float RoadShape::kerb(float s, int side) const {
    float extra = 0;
    for (const Bay& bay : bays) {
        if (bay.side != side) continue;
        // 1 along the bay, falling smoothly to 0 over kBayTaper at both ends; the clamp in
        // smoothstep01 keeps it 0 further off. Halfway through a taper the kerb stands out by half
        // the bay's depth.
        float e = 0;
        if (s >= bay.s0 && s <= bay.s1)
            e = 1;
        else if (s < bay.s0)
            e = smoothstep01(1 - (bay.s0 - s) / kBayTaper);
        else
            e = smoothstep01(1 - (s - bay.s1) / kBayTaper);
        // Where bays on one side overlap, the deeper value counts. Adding them would push the kerb
        // out twice.
        extra = std::max(extra, e * kBayDepth);
    }
    return half_width + extra;
}

bool RoadShape::in_gap(float s, int side) const {
    for (const Gap& g : gaps)
        if (g.side == side && s >= g.s0 && s <= g.s1) return true;
    return false;
}

NavGeometry CityLayout::nav_geometry() const {
    // Road strips, junction patches and forecourts all lie in the road surface. The sidewalks have
    // their own mesh and stay out.
    NavGeometry g;
    g.vertices = road_surface.vertices;
    g.triangles = road_surface.triangles;
    return g;
}

namespace {

// The layout's loops step through metres and turn metres into grid cells: at a huge or non-finite
// coordinate they would never end, or convert a float too big for an int. A map made in code meets
// the same bounds as a file.
void check_bounds(const CityMap& map) {
    auto within = [](Vec2 p) {
        // isfinite is tested first, and a NaN or infinite coordinate fails there.
        return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= kMapCoordinateLimit &&
               std::abs(p.y) <= kMapCoordinateLimit;
    };
    const std::string beyond = " lies beyond " + std::to_string(static_cast<int>(kMapCoordinateLimit)) + " m";
    require(within(map.ground_min) && within(map.ground_max), 0, "the ground" + beyond);
    for (const MapNode& n : map.nodes) require(within(n.at), n.line, "node \"" + n.id + "\"" + beyond);
    for (const MapRoad& r : map.roads)
        require(std::isfinite(r.radius) && std::abs(r.radius) <= kMaxArcRadius, r.line,
                "road \"" + r.id + "\" bends too wide");
    for (const MapBlock& b : map.blocks)
        require(within(b.min) && within(b.max) && b.max.x - b.min.x <= kMaxBlockSide &&
                    b.max.y - b.min.y <= kMaxBlockSide,
                b.line, "block \"" + b.id + "\" is out of bounds");
    for (const MapLevelProps& g : map.level_props)
        require(g.count >= 1 && g.count <= 60 && std::isfinite(g.at) && std::isfinite(g.length), g.line,
                "level " + std::to_string(g.level) + " props are out of bounds");
}

}  // namespace

std::optional<CityLayout> layout_city(const CityMap& map, std::string* error) {
    try {
        // Must come before lay_out, whose loops and grid depend on these bounds.
        check_bounds(map);
        return lay_out(map);
    } catch (const LayoutError& e) {
        // error may be null when the caller needs no reason. Only LayoutError is turned into text;
        // other exceptions pass through.
        if (error) *error = "line " + std::to_string(e.line) + ": " + e.what;
        return std::nullopt;
    }
}

CityLayout load_city_layout(const std::string& path) {
    std::string reason;
    if (auto map = read_city_map(path, &reason)) {
        if (auto layout = layout_city(*map, &reason)) return std::move(*layout);
        reason = path.substr(path.find_last_of('/') + 1) + " " + reason;
    }
    log_line("City map: " + reason + "; using the built-in town");
    std::string builtin_error;
    auto layout = layout_city(builtin_town(), &builtin_error);
    // The built-in town is checked by the tests; it always lays out.
    return std::move(*layout);
}

}  // namespace citybus
