/*
 * Drives a pool of cars along a network of lanes and junction ways around the controller's own
 * object. Each FixedUpdate gathers the cars and the player's vehicle as flat boxes, takes cars off
 * or puts one on, gathers again and steps the cars. A stepped car extends its random route, looks
 * along it for boxes, claims the junction way ahead, picks a speed and is posed. Boxes and
 * junction holds name a car by its index in m_cars, so that order must not change while cars are
 * out. Nothing drives until set_network has given paths and Start has filled the pool.
 */
#include "platform/kits/traffic/traffic_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/time.h"

namespace citybus {

CITYBUS_COMPONENT(TrafficController);

namespace {

// The controller that woke last. It is cleared only by the one it points to, so an older
// controller going away does not unset its successor.
TrafficController* g_instance = nullptr;

// Speeds are planned as sqrt(2 * kBrake * d), so 8 m before a stop allows 8 m/s. Real braking may
// be twice as hard, which lets a car get back under its plan when something appears late.
constexpr float kBrake = 4.0f;      // m/s², what a car plans to stop with
constexpr float kHardBrake = 8.0f;  // m/s², the most it brakes with
constexpr float kAccel = 2.2f;      // m/s²
constexpr float kCornerDecel = 2.0f;
constexpr float kStandoff = 2.0f;        // m left to the car ahead when stopped
constexpr float kPlayerStandoff = 3.0f;  // m left to the player's vehicle
// Shorter than the width tested at each point (2.5 m for a 1.8 m car with 0.35 m each side), so a
// box on the path can't slip between two points.
constexpr float kSample = 1.5f;          // m between the points looked at ahead
constexpr float kRouteReach = 90;        // m of route planned ahead
constexpr float kClosureReach = 2.0f;    // m from a lane's centre line at which a prop closes it
constexpr float kSpawnSpacing = 18;
constexpr float kStuckSeconds = 45;
constexpr float kGiveWaySeconds = 20;
constexpr float kOffsetEase = 5;      // m over which a car moves to a new offset
constexpr float kPassSpeed = 3.5f;    // m/s while pulling round the bus
constexpr float kPassAfter = 1.5f;    // s stood behind the bus before pulling round it
constexpr float kPassMargin = 0.15f;  // m kept from the bus while creeping past it

// Unit direction on the ground plane. A vector with no ground part gives +Z, which avoids a
// division by zero.
Vec3 flat(Vec3 v) {
    v.y = 0;
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : Vec3(0, 0, 1);
}

float flat_distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

void TrafficController::describe(Describe<TrafficController>& d) {
    d.field("poolSize", &TrafficController::poolSize)
        .field("targetDensity", &TrafficController::targetDensity)
        .field("currentDensity", &TrafficController::currentDensity)
        .field("carTemplates", &TrafficController::carTemplates)
        .field("obstacleGroups", &TrafficController::obstacleGroups)
        .field("spawnRadius", &TrafficController::spawnRadius)
        .field("minSpawnDistance", &TrafficController::minSpawnDistance)
        .field("viewSpawnDistance", &TrafficController::viewSpawnDistance)
        .field("despawnRadius", &TrafficController::despawnRadius);
}

TrafficController* TrafficController::instance() { return g_instance; }

void TrafficController::Awake() {
    if (g_instance && g_instance != this)
        log_line("TrafficController: a second controller on \"" + object().name() +
                 "\" takes over the traffic");
    g_instance = this;
}

TrafficController::~TrafficController() {
    if (g_instance == this) g_instance = nullptr;
}

void TrafficController::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
    for (const Ref<TrafficCar>& car : m_cars)
        if (car) engine().destroy(car->object());
    if (m_root) engine().destroy(*m_root);
}

// The cars come off while the old network is still in place, because remove() finds the junctions
// of their holds through m_net. A null network leaves everything empty and FixedUpdate idle.
void TrafficController::set_network(std::shared_ptr<const TrafficNetwork> network) {
    for (size_t i = 0; i < m_cars.size(); ++i)
        if (m_cars[i] && m_cars[i]->object().active_self()) remove(*m_cars[i]);
    m_net = std::move(network);
    m_holds.assign(m_net ? m_net->junctions.size() : 0, {});
    m_closed.assign(m_net ? m_net->paths.size() : 0, 0);
    // An empty key stands for no active obstacle groups, for which the all-open m_closed above is
    // already right. Any other set differs from it and is worked out on the next step, since the
    // refresh is due at once.
    m_closure_key.clear();
    m_next_refresh = m_clock;
    m_spawn_points.clear();
    if (!m_net) return;
    // Spawn points stand 10 m apart and clear of both ends: a 40 m lane gets 8, 18 and 28, and one
    // of 16 m or less gets none. Paths from lane_count on are junction ways and get none either.
    for (int lane = 0; lane < m_net->lane_count; ++lane)
        for (float s = 8; s < m_net->paths[lane].length - 8; s += 10) m_spawn_points.emplace_back(lane, s);
}

void TrafficController::Start() {
    // Its own generator, so the traffic does not shift the run's other draws (the bus's location,
    // the time of day).
    m_random.seed(engine().random().initial_seed() ^ 0x9e3779b97f4a7c15ull);
    make_pool();
}

// Makes inactive copies of randomly drawn templates, parked below ground. place() only reuses
// these, so poolSize caps the traffic whatever targetDensity asks for.
void TrafficController::make_pool() {
    std::vector<SceneObject*> kinds;
    for (const Ref<SceneObject>& t : carTemplates)
        if (t) kinds.push_back(t.get());
    if (kinds.empty()) {
        log_line("TrafficController: no car templates; no traffic");
        return;
    }
    SceneObject& root = engine().create_object("TrafficCars");
    m_root = root;
    for (int i = 0; i < poolSize; ++i) {
        SceneObject* kind = kinds[static_cast<size_t>(m_random.range(0, static_cast<int>(kinds.size())))];
        SceneObject& copy = engine().instantiate(*kind, {0, -100, 0}, Quat(1, 0, 0, 0), &root);
        copy.set_active(false);
        TrafficCar* car = copy.get_component<TrafficCar>();
        // A template without the component gets one with the default 4.4 by 1.8 m size, which is
        // then what the other cars see of it.
        if (!car) car = &copy.add_component<TrafficCar>();
        m_cars.push_back(car);
    }
}

// The nearest ancestor with a Rigidbody counts as the player's vehicle; a body on this object
// itself does not. Null when there is none.
SceneObject* TrafficController::player() const {
    for (SceneObject* o = object().parent(); o; o = o->parent())
        if (o->get_component<Rigidbody>()) return o;
    return nullptr;
}

// An index out of range, -1 included, counts as open.
bool TrafficController::closed(int path) const {
    return path >= 0 && static_cast<size_t>(path) < m_closed.size() && m_closed[path];
}

// Works out which pieces props shut, but only when the list of active obstacle groups has changed.
// Props are therefore taken to stay where they are while their group is active.
void TrafficController::refresh_closures() {
    if (!m_net) return;
    std::vector<ObjectId> key;
    for (const Ref<SceneObject>& g : obstacleGroups)
        if (g && g->active_in_hierarchy()) key.push_back(g->id());
    if (key == m_closure_key) return;
    m_closure_key = key;
    m_closed.assign(m_net->paths.size(), 0);
    for (const Ref<SceneObject>& g : obstacleGroups) {
        if (!g || !g->active_in_hierarchy()) continue;
        for (SceneObject* prop : g->children()) {
            const Vec3 p = prop->position();
            for (int lane = 0; lane < m_net->lane_count; ++lane) {
                if (m_closed[lane]) continue;
                const TrafficPath& path = m_net->paths[lane];
                // Lanes are short next to the city: a cheap look at the ends' box first.
                const Vec3 a = path.points.front(), b = path.points.back();
                // A path of length L can't stray more than L / 2 from the nearer of its ends, so
                // this padding can't leave out a prop that would close the lane: 40 m of lane gets
                // 22 m.
                const float pad = kClosureReach + path.length * 0.5f;
                if (p.x < std::min(a.x, b.x) - pad || p.x > std::max(a.x, b.x) + pad ||
                    p.z < std::min(a.z, b.z) - pad || p.z > std::max(a.z, b.z) + pad)
                    continue;
                float off = 0;
                path.closest(p, &off);
                if (off < kClosureReach) m_closed[lane] = 1;
            }
        }
    }
    // A way across a junction closes with the lane it leads to, so choose_next turns elsewhere
    // before the junction. The lanes come first in the array and must be settled before this loop.
    for (size_t i = static_cast<size_t>(m_net->lane_count); i < m_net->paths.size(); ++i)
        m_closed[i] = m_closed[static_cast<size_t>(m_net->paths[i].to_path)];
    // Plans through a lane that has just closed are made again.
    for (const Ref<TrafficCar>& car : m_cars) {
        if (!car || car->path < 0) continue;
        auto& r = car->m_route;
        auto bad = std::find_if(r.begin(), r.end(), [&](int p) { return closed(p); });
        if (bad != r.end()) {
            // The route is cut at its first closed piece and the dead end mark lifted, so
            // extend_route chooses again from there. Holds on ways cut off here are given up by
            // release_passed.
            r.erase(bad, r.end());
            car->m_dead_end = false;
        }
    }
}

// Measures the player's solid box colliders in the vehicle's own axes, so the shape holds however
// it turns; FixedUpdate places it in the world each step.
void TrafficController::refresh_player() {
    m_has_player = false;
    SceneObject* p = player();
    if (!p) return;
    std::vector<BoxCollider*> boxes;
    p->get_components_in_children(boxes, false);
    Vec3 lo(1e9f), hi(-1e9f);
    for (BoxCollider* box : boxes) {
        if (box->isTrigger || !box->live()) continue;
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner pick the signs: corner 5 is (+, -, +).
            const Vec3 sign{corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f};
            const Vec3 local = p->inverse_transform_point(
                box->object().transform_point(box->center + sign * box->size * 0.5f));
            lo = glm::min(lo, local);
            hi = glm::max(hi, local);
        }
    }
    // The bounds start crossed, so they are still crossed when no live solid box was found, and
    // the cars then have no player to look out for.
    if (lo.x > hi.x) return;
    m_has_player = true;
    m_player_shape.centre = (lo + hi) * 0.5f;
    m_player_shape.half_width = (hi.x - lo.x) * 0.5f;
    m_player_shape.half_length = (hi.z - lo.z) * 0.5f;
}

// Takes the view as a cone round the camera's forward direction and ignores whatever stands in
// between. With no camera, or beyond `within`, a point is not in view.
bool TrafficController::in_view(const Vec3& p, float within) const {
    Camera* cam = Camera::main();
    if (!cam) return false;
    const Vec3 to = p - cam->object().position();
    const float dist = glm::length(to);
    if (dist > within) return false;
    if (dist < 1e-3f) return true;
    const float half_v = glm::radians(cam->fieldOfView * 0.5f);
    // Vertical half angle to horizontal: 60 degrees at 16:9 gives about 46 to each side, and the
    // 10 added below make 56, so cars just outside the picture count as seen. The cap stays under
    // pi, past which the cosine would rise again.
    const float half_h = std::atan(std::tan(half_v) * std::max(cam->aspect(), 1.0f));
    return glm::dot(to / dist, cam->object().forward()) >
           std::cos(std::min(half_h + glm::radians(10.0f), 3.1f));
}

// Piece 0 is the one under the car and piece i is m_route[i - 1].
const TrafficPath& TrafficController::piece(const TrafficCar& car, size_t i) const {
    return m_net->paths[static_cast<size_t>(i == 0 ? car.path : car.m_route[i - 1])];
}

// Draws evenly among the open successors by rank. With next {4, 7, 9} and 7 closed, open is 2 and
// a draw of 1 passes over 4 and returns 9. Returns -1 when none is open.
int TrafficController::choose_next(int from) {
    const std::vector<int>& next = m_net->paths[static_cast<size_t>(from)].next;
    int open = 0;
    for (int n : next) open += closed(n) ? 0 : 1;
    if (open == 0) return -1;
    int pick = m_random.range(0, open);
    for (int n : next)
        if (!closed(n) && pick-- == 0) return n;
    return -1;
}

// Tops the plan up to kRouteReach from the car's middle. Pieces already chosen stay as they are,
// because holds and the look ahead rest on them.
void TrafficController::extend_route(TrafficCar& car) {
    float ahead = piece(car, 0).length - car.along;
    for (int p : car.m_route) ahead += m_net->paths[static_cast<size_t>(p)].length;
    while (ahead < kRouteReach && !car.m_dead_end) {
        const int next = choose_next(car.m_route.empty() ? car.path : car.m_route.back());
        if (next < 0) {
            car.m_dead_end = true;
            break;
        }
        car.m_route.push_back(next);
        ahead += m_net->paths[static_cast<size_t>(next)].length;
    }
}

Vec3 TrafficController::route_point(const TrafficCar& car, float d, Vec3* direction) const {
    float s = car.along + d;
    // Behind the start of the current piece, the previous one is used if it is known and long
    // enough, otherwise a straight line back. With along at 1 and d at -1.32, s is -0.32, which is
    // 29.68 m along a 30 m previous piece.
    if (s < 0) {
        if (car.m_previous >= 0) {
            const TrafficPath& p = m_net->paths[static_cast<size_t>(car.m_previous)];
            if (p.length + s >= 0) {
                if (direction) *direction = p.direction_at(p.length + s);
                return p.point_at(p.length + s);
            }
        }
        const TrafficPath& cur = piece(car, 0);
        if (direction) *direction = cur.direction_at(0);
        return cur.point_at(0) + cur.direction_at(0) * s;
    }
    const size_t n = route_size(car);
    for (size_t i = 0; i < n; ++i) {
        const TrafficPath& p = piece(car, i);
        if (s <= p.length) {
            if (direction) *direction = p.direction_at(s);
            return p.point_at(s);
        }
        // Beyond the last piece the route runs on straight, so a car near the end of its plan
        // still looks ahead.
        if (i + 1 == n) {
            const Vec3 end_dir = p.direction_at(p.length);
            if (direction) *direction = end_dir;
            return p.point_at(p.length) + end_dir * (s - p.length);
        }
        s -= p.length;
    }
    if (direction) *direction = car.m_heading;
    return car.object().position();
}

// Tests a circle at points along the route, shifted sideways by offset, against the boxes of the
// others, and gives the distance from the front bumper to the first hit. With no hit the Ahead
// goes back as constructed, which callers read as a clear road.
TrafficController::Ahead TrafficController::look_ahead(int index, float reach, float offset,
                                                       float margin) const {
    const TrafficCar& car = *m_cars[static_cast<size_t>(index)];
    const Vec3 me = car.object().position();
    const float front = car.length * 0.5f;
    thread_local std::vector<const Box*> near;
    near.clear();
    for (const Box& b : m_boxes) {
        if (b.car == index) continue;
        // A cheap cut before the sampling: half length plus half width is at least the box's half
        // diagonal, and the 2 m leave room for the tested radius.
        if (flat_distance(b.centre, me) <=
            reach + front + b.half_length + b.half_width + 2 + std::abs(offset))
            near.push_back(&b);
    }
    Ahead out;
    if (near.empty()) return out;
    const float r = car.width * 0.5f + margin;
    for (float d = front + 0.3f;; d += kSample) {
        // The last point is pulled back to the exact reach, so the end is tested too: with a 2.2 m
        // front and 14 m of reach, points run from 2.5 to 16.0 and then 16.2.
        const bool last = d >= front + reach;
        if (last) d = front + reach;
        Vec3 dir;
        Vec3 p = route_point(car, d, &dir);
        // The car eases from its offset now to the new one over its next few metres.
        const float ease = std::max(0.0f, 1 - (d - front) / kOffsetEase);
        const float o = offset + (car.m_offset - offset) * ease;
        // (dir.z, 0, -dir.x) points right of the direction, as heading +Z gives +X, so positive
        // offsets are to the right.
        if (o != 0) p += Vec3(dir.z, 0, -dir.x) * o;
        for (const Box* b : near) {
            const Vec3 rel = p - b->centre;
            const Vec3 right{b->forward.z, 0, -b->forward.x};
            // Distance to the box in its own axes, with negative parts counted as 0. For a 4.4 by
            // 1.8 m box, a point 3 m ahead and 1.5 m across is 0.8 and 0.6 m off, so 1 m away and
            // a hit for a radius of 1.25.
            const float along = std::abs(glm::dot(rel, b->forward)) - b->half_length;
            const float across = std::abs(glm::dot(rel, right)) - b->half_width;
            const float dx = std::max(across, 0.0f), dz = std::max(along, 0.0f);
            if (dx * dx + dz * dz <= r * r) {
                out.gap = d - front;
                out.player = b->car < 0;
                return out;
            }
        }
        if (last) break;
    }
    return out;
}

// Tries offsets in steps of 0.125 m up to 6 m, the smallest first and right before left, until the
// whole way past the player is clear. The offset is written only on success.
bool TrafficController::find_pass(int index, float gap, float& offset) const {
    const TrafficCar& car = *m_cars[static_cast<size_t>(index)];
    const float reach = gap + 2 * m_player_shape.half_length + car.length + 6;
    // The road's room along the way past.
    float left = 1e9f, right = 1e9f, covered = -car.along;
    for (size_t i = 0; i < route_size(car) && covered < reach + car.length; ++i) {
        const TrafficPath& p = piece(car, i);
        left = std::min(left, p.room_left);
        right = std::min(right, p.room_right);
        covered += p.length;
    }
    // The car's side stays 0.1 m inside the narrowest room found: with 3 m on the right, a 1.8 m
    // car may shift 2 m.
    const float keep = car.width * 0.5f + 0.1f;
    const float max_right = right - keep, max_left = left - keep;
    for (int k = 1; k <= 48; ++k) {
        for (float side : {1.0f, -1.0f}) {
            const float o = side * 0.125f * static_cast<float>(k);
            if (o > max_right || -o > max_left) continue;
            if (look_ahead(index, reach, o, kPassMargin).gap >= reach - 0.01f) {
                offset = o;
                return true;
            }
        }
    }
    return false;
}

// Asks without claiming; the claim is hold()'s. The car's own holds don't stand in its way.
bool TrafficController::can_enter(int index, int way) const {
    const int j = m_net->paths[static_cast<size_t>(way)].junction;
    for (const Hold& h : m_holds[static_cast<size_t>(j)])
        if (h.car != index && m_net->conflict(way, h.way)) return false;
    return true;
}

// Each hold is written twice, in the car's list and in the junction's, and both must change
// together. A repeated call does nothing, which step_car relies on when it holds the current way
// every step.
void TrafficController::hold(int index, int way) {
    TrafficCar& car = *m_cars[static_cast<size_t>(index)];
    if (std::find(car.m_holds.begin(), car.m_holds.end(), way) != car.m_holds.end()) return;
    car.m_holds.push_back(way);
    m_holds[static_cast<size_t>(m_net->paths[static_cast<size_t>(way)].junction)].push_back({index, way});
}

// A way is kept while the car is on it, has it in its route, or still has its rear on it: a 4.4 m
// car lets go 2.7 m into the next piece.
void TrafficController::release_passed(int index) {
    TrafficCar& car = *m_cars[static_cast<size_t>(index)];
    auto& held = car.m_holds;
    for (size_t k = 0; k < held.size();) {
        const int w = held[k];
        const bool keep = w == car.path ||
                          std::find(car.m_route.begin(), car.m_route.end(), w) != car.m_route.end() ||
                          (w == car.m_previous && car.along - car.length * 0.5f < 0.5f);
        if (keep) {
            ++k;
            continue;
        }
        auto& list = m_holds[static_cast<size_t>(m_net->paths[static_cast<size_t>(w)].junction)];
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Hold& h) { return h.car == index && h.way == w; }),
                   list.end());
        // k stays put, since the next entry has moved into this place.
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

void TrafficController::release_all(int index) {
    TrafficCar& car = *m_cars[static_cast<size_t>(index)];
    for (int w : car.m_holds) {
        auto& list = m_holds[static_cast<size_t>(m_net->paths[static_cast<size_t>(w)].junction)];
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Hold& h) { return h.car == index; }),
                   list.end());
    }
    car.m_holds.clear();
}

// Sets the car between two points on its route, 0.3 of its length ahead of and behind its middle,
// so it turns gradually through bends and across joins.
void TrafficController::pose(TrafficCar& car) {
    const float half_base = car.length * 0.3f;
    Vec3 df, dr;
    Vec3 f = route_point(car, half_base, &df), r = route_point(car, -half_base, &dr);
    if (car.m_offset != 0 || car.m_offset_target != 0) {
        // Turned towards where it is pulling.
        const float lead = std::clamp(car.m_offset_target - car.m_offset, -0.5f, 0.5f);
        // Only the front gets the lead, which turns the car: moving right by 2 m, a 4.4 m car has
        // its front point 0.5 m over at 2.64 m from the rear one, about 11 degrees.
        f += Vec3(df.z, 0, -df.x) * (car.m_offset + lead);
        r += Vec3(dr.z, 0, -dr.x) * car.m_offset;
    }
    const Vec3 at = (f + r) * 0.5f;
    const Vec3 heading = glm::length(f - r) > 1e-4f ? flat(f - r) : car.m_heading;
    // An unmoved car is not written again. place() poses a car while it is still inactive, so that
    // one is written even if its old pose matches.
    if (at == car.m_placed && heading == car.m_heading && car.object().active_self()) return;
    car.m_placed = at;
    car.m_heading = heading;
    car.object().set_pose(at, look_rotation(heading));
}

// Puts the first idle car of the pool on a lane. Null without a network, for a path that is not a
// lane, or when no car is idle. The car keeps its state from its last trip, so all of it is reset
// before it is shown.
TrafficCar* TrafficController::place(int path, float along, float speed) {
    if (!m_net || path < 0 || path >= m_net->lane_count) return nullptr;
    for (size_t i = 0; i < m_cars.size(); ++i) {
        if (!m_cars[i] || m_cars[i]->object().active_self()) continue;
        TrafficCar& car = *m_cars[i];
        car.path = path;
        car.along = std::clamp(along, 0.0f, m_net->paths[static_cast<size_t>(path)].length);
        car.speed = speed;
        car.waiting = false;
        car.m_route.clear();
        car.m_previous = -1;
        // Only the car's own list: remove() has already taken its entries out of the junctions.
        car.m_holds.clear();
        car.m_waited = 0;
        car.m_blocked = 0;
        car.m_player_wait = 0;
        car.m_offset = car.m_offset_target = 0;
        car.m_passing = false;
        car.m_dead_end = false;
        extend_route(car);
        pose(car);
        car.object().set_active(true);
        return &car;
    }
    return nullptr;
}

// Returns a car to the pool. Its holds go first, or they would keep other cars out of the
// junctions.
void TrafficController::remove(TrafficCar& car) {
    for (size_t i = 0; i < m_cars.size(); ++i)
        if (m_cars[i].get() == &car) release_all(static_cast<int>(i));
    car.object().set_active(false);
    car.speed = 0;
    car.path = -1;
    car.m_route.clear();
}

// Makes up to 30 random tries and places at most one car; after a failure the next step can try
// again.
bool TrafficController::try_spawn() {
    if (m_spawn_points.empty()) return false;
    const Vec3 centre = object().position();
    for (int attempt = 0; attempt < 30; ++attempt) {
        const auto [lane, s] =
            m_spawn_points[static_cast<size_t>(m_random.range(0, static_cast<int>(m_spawn_points.size())))];
        if (closed(lane)) continue;
        const TrafficPath& path = m_net->paths[static_cast<size_t>(lane)];
        const Vec3 p = path.point_at(s);
        const float d = flat_distance(p, centre);
        // The point must lie in the ring around the controller. In view it is refused only up to
        // viewSpawnDistance; farther off a car may appear in sight.
        if (d < minSpawnDistance || d > spawnRadius || in_view(p, viewSpawnDistance)) continue;
        bool free = true;
        for (const Box& b : m_boxes) {
            // Wider room round the player: for a 12 m bus the point must be 31 m from its centre.
            const float keep = b.car < 0 ? 25.0f : kSpawnSpacing;
            if (flat_distance(p, b.centre) < keep + b.half_length) free = false;
        }
        if (!free) continue;
        return place(lane, s, std::min(path.speed, 8.0f)) != nullptr;
    }
    return false;
}

// The boxes are not rebuilt while cars step, so each car sees the others where they stood before
// the first moved. Junction holds do change as they go, so of two cars asking in the same step the
// lower index gets in.
void TrafficController::step_car(int index, float dt) {
    TrafficCar& car = *m_cars[static_cast<size_t>(index)];
    extend_route(car);
    const TrafficPath& cur = piece(car, 0);
    if (cur.is_way()) hold(index, car.path);  // on a way it always holds it
    const float front = car.length * 0.5f;

    // The road's limits ahead, and the first junction it has not been let into yet.
    float limit = std::min(car.topSpeed, cur.speed);
    float to_start = cur.length - car.along - front;  // from the front to the next piece
    int way = -1;
    float way_dist = 0;
    for (size_t i = 1; i < route_size(car) && to_start < 80; ++i) {
        const TrafficPath& p = piece(car, i);
        const int id = car.m_route[i - 1];
        // The speed from which gentle braking still reaches the piece's limit in time: 5 m/s
        // allowed 10 m ahead permits sqrt(25 + 40), about 8.1 m/s now.
        limit = std::min(limit, std::sqrt(std::min(p.speed, car.topSpeed) * std::min(p.speed, car.topSpeed) +
                                          2 * kCornerDecel * std::max(0.0f, to_start)));
        if (way < 0 && p.is_way() &&
            std::find(car.m_holds.begin(), car.m_holds.end(), id) == car.m_holds.end()) {
            way = id;
            way_dist = to_start;
        }
        to_start += p.length;
    }
    // When the loop got through the whole route, to_start is the distance to its end, and the plan
    // is to stop 0.5 m short.
    if (car.m_dead_end) limit = std::min(limit, std::sqrt(2 * kBrake * std::max(0.0f, to_start - 0.5f)));

    float reach = std::clamp(car.speed * car.speed / (2 * kBrake) + 14, 14.0f, 60.0f);
    // The junction is asked for only this near: at 10 m/s, 12.5 m of braking and 8 more. Asking
    // earlier would keep others out for longer.
    const float reserve = car.speed * car.speed / (2 * kBrake) + 8;
    const TrafficPath* wp = way >= 0 ? &m_net->paths[static_cast<size_t>(way)] : nullptr;
    // The look must go past the far side of the junction, and 0.5 m beyond the room asked for
    // below, or a blocked exit would go unnoticed.
    if (wp && way_dist <= reserve) reach = std::max(reach, way_dist + wp->length + car.length + 2);
    Ahead ahead = look_ahead(index, reach, car.m_offset_target, car.m_passing ? kPassMargin : 0.35f);

    if (wp && way_dist <= reserve) {
        // In only when nobody is before it, the way is free and there is room to leave it.
        const float room = way_dist + wp->length + car.length + 1.5f;
        if (ahead.gap >= room && can_enter(index, way)) {
            hold(index, way);
            // Clearing wp lifts the stop line; while it is set, the target speed below brings the
            // car to rest 0.3 m before the junction.
            wp = nullptr;
        }
    }
    // Stood behind the player's vehicle that is going nowhere: pull round it where the road has room.
    car.m_blocked = ahead.player && car.speed < 0.3f ? car.m_blocked + dt : 0;
    const Vec3 heading = car.m_heading;
    if (car.m_passing) {
        const Vec3 rel = m_player_last - car.object().position();
        // Past means clear by 1 m: for a 12 m bus and a 4.4 m car, the bus centre is over 9.2 m
        // behind.
        const bool past = glm::dot(rel, heading) < -(m_player_shape.half_length + car.length * 0.5f + 1);
        if (past || glm::length(rel) > 40 || !m_has_player) {
            car.m_passing = false;
            car.m_offset_target = 0;
            ahead = look_ahead(index, reach, 0);
        } else if (car.m_waited > 3) {
            float o = 0;
            if (find_pass(index, std::min(ahead.gap, 15.0f), o)) car.m_offset_target = o;
            // Restarting the count spaces the searches at least 3 s apart, and also keeps a
            // passing car from reaching kStuckSeconds.
            car.m_waited = 0;
            ahead = look_ahead(index, reach, car.m_offset_target, kPassMargin);
        }
    } else if (car.m_blocked > kPassAfter && ahead.gap < 15 && glm::dot(m_player_velocity, heading) < 1.0f) {
        float o = 0;
        if (find_pass(index, ahead.gap, o)) {
            car.m_passing = true;
            car.m_offset_target = o;
            ahead = look_ahead(index, reach, o, kPassMargin);
        }
        // Reset whether or not a way was found, so a failed search, which is costly, waits another
        // kPassAfter.
        car.m_blocked = 0;
    }

    float target = limit;
    if (car.m_passing) target = std::min(target, kPassSpeed);
    if (wp) target = std::min(target, std::sqrt(2 * kBrake * std::max(0.0f, way_dist - 0.3f)));
    const float standoff = ahead.player ? kPlayerStandoff : kStandoff;
    // With a gap of 10 m this allows 8 m/s behind a car and about 7.5 behind the player.
    target = std::min(target, std::sqrt(2 * kBrake * std::max(0.0f, ahead.gap - standoff)));
    // Within half the standoff the car stops dead, without the kHardBrake limit.
    if (ahead.gap < standoff * 0.5f) target = car.speed = 0;

    if (target >= car.speed)
        car.speed = std::min(target, car.speed + kAccel * dt);
    else
        car.speed = std::max(target, car.speed - kHardBrake * dt);
    // Needs a low target as well, so a car just pulling away does not count as waiting.
    car.waiting = car.speed < 0.1f && target < 0.5f;
    car.m_waited = car.waiting ? car.m_waited + dt : 0;
    car.m_player_wait = car.waiting && ahead.player ? car.m_player_wait + dt : 0;

    car.along += car.speed * dt;
    // The shift grows with distance driven, not time, so a standing car does not slide sideways.
    // At 3.5 m/s and a 0.02 s step it covers about 2.3% of what is left.
    car.m_offset +=
        (car.m_offset_target - car.m_offset) * std::min(1.0f, car.speed * dt / (0.6f * kOffsetEase));
    if (std::abs(car.m_offset - car.m_offset_target) < 0.01f) car.m_offset = car.m_offset_target;
    while (car.along > piece(car, 0).length) {
        if (car.m_route.empty()) {
            car.along = piece(car, 0).length;
            car.speed = 0;
            break;
        }
        // The length comes off before path changes, because piece(car, 0) reads path. The loop
        // carries the rest over, even across several short pieces.
        car.along -= piece(car, 0).length;
        car.m_previous = car.path;
        car.path = car.m_route.front();
        car.m_route.erase(car.m_route.begin());
    }
    release_passed(index);
    pose(car);
}

void TrafficController::FixedUpdate() {
    if (!m_net || m_cars.empty()) {
        currentDensity = 0;
        return;
    }
    const float dt = Time::delta_time();
    m_clock += dt;
    if (m_clock >= m_next_refresh) {
        refresh_closures();
        refresh_player();
        m_next_refresh = m_clock + 1;
    }

    // Rebuilds m_boxes from the cars on the road and the player. Only the first call of a step
    // tracks the player: a second would measure no movement and set its velocity to zero.
    auto collect = [&](bool track) {
        m_boxes.clear();
        for (size_t i = 0; i < m_cars.size(); ++i) {
            TrafficCar* car = m_cars[i].get();
            if (!car || !car->object().active_self() || car->path < 0) continue;
            Box b;
            b.centre = car->object().position();
            b.forward = car->m_heading;
            b.half_length = car->length * 0.5f;
            b.half_width = car->width * 0.5f;
            b.car = static_cast<int>(i);
            b.speed = car->speed;
            m_boxes.push_back(b);
        }
        SceneObject* p = m_has_player ? player() : nullptr;
        if (p && p->active_in_hierarchy()) {
            Box b = m_player_shape;
            b.centre = p->transform_point(m_player_shape.centre);
            b.centre.y = 0;
            if (track) {
                m_player_velocity = dt > 0 ? (b.centre - m_player_last) / dt : Vec3(0);
                m_player_last = b.centre;
            }
            b.forward = flat(p->forward());
            b.car = -1;
            m_boxes.push_back(b);
        }
    };
    collect(true);

    // Cars far behind the bus, or stuck for long out of sight, leave the road; too many for the chosen
    // density go one a step, the farthest out of sight first.
    const Vec3 centre = object().position();
    int active = 0, farthest = -1;
    float farthest_d = -1;
    for (const Box& b : m_boxes) {
        if (b.car < 0) continue;
        TrafficCar& car = *m_cars[static_cast<size_t>(b.car)];
        const float d = flat_distance(b.centre, centre);
        // Beyond 1.4 times despawnRadius a car counts as unseen wherever the camera points;
        // between the two distances it stays while in view.
        const bool seen = in_view(b.centre, despawnRadius * 1.4f);
        const bool dead_end =
            car.m_dead_end && car.m_route.empty() && car.along >= piece(car, 0).length - 0.01f;
        // A car nose to nose with a bus that does not move for it gives way by leaving the road, so
        // neither waits for the other for ever.
        const bool given_way = car.m_player_wait > kGiveWaySeconds;
        if ((d > despawnRadius && !seen) || (car.m_waited > kStuckSeconds && !in_view(b.centre, 1e9f)) ||
            dead_end || given_way) {
            // m_boxes is left alone by remove(), so the loop may go on; the car's box stays until
            // the next collect.
            remove(car);
            continue;
        }
        ++active;
        if (!seen && d > farthest_d) farthest_d = d, farthest = b.car;
    }
    // One car at most leaves or joins here per step, so a change of density comes about gradually.
    // If every surplus car is in view, none is taken.
    if (active > std::max(targetDensity, 0) && farthest >= 0) {
        remove(*m_cars[static_cast<size_t>(farthest)]);
        --active;
    } else if (active < targetDensity && try_spawn()) {
        ++active;
    }
    // Taken again before any car moves, so removed cars no longer block the road and a new one is
    // seen.
    collect(false);
    for (size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i].car >= 0) step_car(m_boxes[i].car, dt);
    currentDensity = active;
}

}  // namespace citybus
