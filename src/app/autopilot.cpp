#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/kits/traffic/traffic_controller.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/wheel_collider.h"

namespace citybus {

namespace {

Vec3 flat(Vec3 v) {
    v.y = 0;
    float l = glm::length(v);
    return l > 1e-5f ? v / l : Vec3(0, 0, 1);
}

// Signed angle from a to b about the up axis, + to the right (clockwise seen from above).
float signed_angle(const Vec3& a, const Vec3& b) {
    float cross = a.z * b.x - a.x * b.z;
    float dot = a.x * b.x + a.z * b.z;
    return std::atan2(cross, dot);
}

// The mesh a bus plans on: the scene's mesh with a further margin off the kerbs and smaller
// polygons, so a search can keep out of the road behind the bus. Built once per scene mesh.
std::shared_ptr<NavMesh> driving_mesh_for(NavMesh& mesh) {
    static std::map<uint64_t, std::shared_ptr<NavMesh>> cache;
    auto it = cache.find(mesh.serial());
    if (it != cache.end()) return it->second;
    NavMeshSettings s = mesh.settings();
    s.agent_radius = 1.4f;
    s.region_merge_size = 4;
    s.region_min_size = 2;
    s.edge_max_length = 8.0f;
    NavMeshBuildResult r = NavMesh::build(mesh.surface(), s);
    if (cache.size() > 4) cache.clear();
    cache[mesh.serial()] = r.mesh;
    return r.mesh;
}

}  // namespace

Autopilot::Autopilot(VehicleController& bus, NavMesh& mesh) : Autopilot(bus, mesh, Settings{}) {}

Autopilot::Autopilot(VehicleController& bus, NavMesh& mesh, Settings settings)
    : m_bus(bus), m_mesh(mesh), m_settings(settings) {
    m_driving_mesh = driving_mesh_for(mesh);
    // The front bumper: the farthest forward of the bus's solid boxes.
    SceneObject& root = bus.object();
    float front = -1e9f;
    std::vector<BoxCollider*> boxes;
    root.get_components_in_children(boxes, false);
    for (BoxCollider* box : boxes) {
        if (box->isTrigger) continue;
        const Vec3 tip = root.inverse_transform_point(
            box->object().transform_point(box->center + Vec3(0, 0, box->size.z * 0.5f)));
        front = std::max(front, tip.z);
    }
    const float rear = root.inverse_transform_point(rear_axle()).z;
    m_front = front > -1e8f ? front - rear : wheelbase() + 2;
}

Autopilot::~Autopilot() = default;

Vec3 Autopilot::rear_axle() const {
    Vec3 sum{0};
    int n = 0;
    for (auto& w : m_bus.rearWheels)
        if (WheelCollider* wc = w.get()) {
            sum += wc->object().position();
            ++n;
        }
    return n ? sum / static_cast<float>(n) : m_bus.object().position();
}

float Autopilot::wheelbase() const {
    Vec3 front{0}, rear{0};
    int nf = 0, nr = 0;
    for (auto& w : m_bus.frontWheels)
        if (WheelCollider* wc = w.get()) front += wc->object().position(), ++nf;
    for (auto& w : m_bus.rearWheels)
        if (WheelCollider* wc = w.get()) rear += wc->object().position(), ++nr;
    if (!nf || !nr) return 6.0f;
    return std::max(2.0f, glm::length(front / float(nf) - rear / float(nr)));
}

float Autopilot::max_steer_degrees(float speed_kmh) const {
    return m_bus.steerAngle + (m_bus.highSpeedSteerAngle - m_bus.steerAngle) *
                                  clamp01(speed_kmh / std::max(1.0f, m_bus.highSpeedSteerAngleAtSpeed));
}

bool Autopilot::set_target(const Vec3& position, const Quat& rotation) {
    m_target = position;
    m_target_rotation = rotation;
    m_replans = 0;
    return plan();
}

bool Autopilot::plan() {
    const Vec3 pos = m_bus.object().position();
    const Vec3 heading = flat(m_bus.object().forward());
    const Vec3 fwd = flat(m_target_rotation * kForward);
    const Vec3 right{fwd.z, 0, -fwd.x};
    const Vec3 rel = pos - m_target;
    const float s = glm::dot(rel, fwd), lat = glm::dot(rel, right);

    std::vector<Vec3> corners;
    if (s < -8 && s > -(m_settings.approach_length + 90) && std::abs(lat) < 3.5f &&
        glm::dot(heading, fwd) > 0.85f) {
        // Already lined up behind the target on its road.
        corners = {pos};
    } else {
        const Vec3 approach = m_target - fwd * m_settings.approach_length;
        NavMesh& mesh = m_driving_mesh ? *m_driving_mesh : m_mesh;
        // A bus cannot turn on the spot: keep out of the road behind it, and reach the approach point
        // from behind the target, not by passing the target and turning round.
        // Both boxes span the widest road, so no lane of it leads round them.
        NavAvoidBox behind{pos - heading * 14.0f, {8.0f, 4.0f, 6.0f}, look_rotation(heading)};
        NavAvoidBox lane{m_target - fwd * (m_settings.approach_length * 0.5f - 8.0f),
                         {8.0f, 4.0f, m_settings.approach_length * 0.5f + 6.0f},
                         look_rotation(fwd)};
        corners = mesh.find_path_avoiding(pos, approach, {behind, lane});
        if (corners.empty()) corners = mesh.find_path_avoiding(pos, approach, {behind});
        if (corners.empty()) corners = mesh.find_path(pos, approach);
        if (corners.empty() && m_driving_mesh) corners = m_mesh.find_path(pos, approach);
        if (corners.empty()) {
            m_route.clear();
            m_state = State::NoRoute;
            return false;
        }
        corners.front() = pos;
    }
    corners.push_back(m_target);

    // Points every 2 m, so progress and curvature read smoothly.
    m_route.clear();
    m_route_s.clear();
    float total = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        Vec3 p = corners[i];
        p.y = 0;
        if (!m_route.empty()) {
            Vec3 a = m_route.back();
            float len = glm::length(p - a);
            if (len < 0.05f) continue;
            int steps = std::max(1, static_cast<int>(std::ceil(len / 2.0f)));
            for (int k = 1; k <= steps; ++k) {
                m_route.push_back(a + (p - a) * (static_cast<float>(k) / steps));
                total += len / steps;
                m_route_s.push_back(total);
            }
        } else {
            m_route.push_back(p);
            m_route_s.push_back(0);
        }
    }
    keep_right();
    m_progress = 0;
    m_remaining = m_route_s.back();
    m_detour = 0;
    m_traffic_wait = 0;
    m_state = State::Driving;
    m_stuck_time = 0;
    m_reverse_time = 0;
    return true;
}

void Autopilot::keep_right() {
    const size_t n = m_route.size();
    if (n < 3) return;
    NavMesh& mesh = m_driving_mesh ? *m_driving_mesh : m_mesh;
    constexpr float kLane = 1.8f;   // m right of the road's middle: the bus's own half
    constexpr float kLook = 9.0f;   // m looked across to either side for the kerbs
    constexpr float kEase = 14.0f;  // m over which it eases out from the start and back before the stop
    const float end = m_route_s.back() - m_settings.approach_length;
    std::vector<Vec3> right(n);
    std::vector<float> left_room(n, 0), right_room(n, 0), want(n, 0);
    auto room = [&](const Vec3& p, const Vec3& side) {
        float r = 0;
        for (float o = 0.5f; o <= kLook; o += 0.5f) {
            if (!mesh.is_on_mesh(p + side * o, 1.0f)) break;
            r = o;
        }
        return r;
    };
    for (size_t i = 0; i < n; ++i) {
        const Vec3 d = flat(m_route[std::min(i + 1, n - 1)] - m_route[i > 0 ? i - 1 : 0]);
        right[i] = Vec3(d.z, 0, -d.x);
        right_room[i] = room(m_route[i], right[i]);
        left_room[i] = room(m_route[i], -right[i]);
        // The driving mesh keeps the same margin off both kerbs, so the road's middle lies halfway.
        const float width = left_room[i] + right_room[i];
        want[i] = (right_room[i] - left_room[i]) * 0.5f + std::min(kLane, width * 0.25f + 0.7f);
    }
    std::vector<float> offset(n);
    for (size_t i = 0; i < n; ++i) {
        // A short average: no sudden swerves where a junction widens the road.
        float sum = 0;
        int count = 0;
        for (size_t k = i > 4 ? i - 4 : 0; k < std::min(n, i + 5); ++k) sum += want[k], ++count;
        const float s = m_route_s[i];
        const float ease = clamp01(std::min(s / kEase, (end - s) / kEase));
        offset[i] = std::clamp(sum / static_cast<float>(count), -left_room[i], right_room[i]) * ease;
    }
    for (size_t i = 0; i < n; ++i) m_route[i] += right[i] * offset[i];
    float total = 0;
    for (size_t i = 1; i < n; ++i) {
        total += glm::length(m_route[i] - m_route[i - 1]);
        m_route_s[i] = total;
    }
}

Vec3 Autopilot::route_at(float s, Vec3* direction) const {
    if (m_route.size() < 2) {
        if (direction) *direction = flat(m_bus.object().forward());
        return m_route.empty() ? m_bus.object().position() : m_route.front();
    }
    size_t i =
        static_cast<size_t>(std::upper_bound(m_route_s.begin(), m_route_s.end(), s) - m_route_s.begin());
    i = std::clamp<size_t>(i, 1, m_route.size() - 1);
    const Vec3 a = m_route[i - 1], b = m_route[i];
    const float len = m_route_s[i] - m_route_s[i - 1];
    const float t = len > 1e-4f ? std::clamp((s - m_route_s[i - 1]) / len, 0.0f, 1.0f) : 0.0f;
    if (direction) *direction = flat(b - a);
    Vec3 p = a + (b - a) * t;
    // Past the end the route runs on along the target's heading.
    if (s > m_route_s.back())
        p = m_route.back() + flat(m_target_rotation * kForward) * (s - m_route_s.back());
    return p;
}

float Autopilot::detour_at(float s) const {
    if (m_detour == 0) return 0;
    constexpr float kRamp = 9;
    if (s <= m_detour_from || s >= m_detour_to + kRamp) return 0;
    float f = 1;
    if (s < m_detour_from + kRamp) f = (s - m_detour_from) / kRamp;
    if (s > m_detour_to) f = std::min(f, 1 - (s - m_detour_to) / kRamp);
    f = std::clamp(f, 0.0f, 1.0f);
    return m_detour * f * f * (3 - 2 * f);
}

float Autopilot::traffic_gap(float reach, float offset) const {
    constexpr float kNone = 1e9f;
    TrafficController* traffic = TrafficController::instance();
    if (!traffic || !m_settings.yield_to_traffic) return kNone;
    const Vec3 me = m_bus.object().position();
    struct Near {
        Vec3 centre, forward;
        float half_length, half_width;
    };
    std::vector<Near> near;
    for (const Ref<TrafficCar>& c : traffic->cars()) {
        if (!c || !c->object().active_in_hierarchy()) continue;
        const Vec3 p = c->object().position();
        if (glm::length(Vec3(p.x - me.x, 0, p.z - me.z)) > reach + m_front + 20) continue;
        // A moving car also takes the road it covers in the next two seconds: the bus does not turn
        // across its bonnet.
        const Vec3 f = flat(c->object().forward());
        const float sweep = std::clamp(c->speed * 2.0f, 0.0f, 20.0f);
        near.push_back({p + f * (sweep * 0.5f), f, c->length * 0.5f + sweep * 0.5f, c->width * 0.5f});
    }
    if (near.empty()) return kNone;
    const float r = 1.3f + 0.4f;  // the bus's half width and some air
    const float front_s = m_progress + m_front;
    for (float d = 0; d <= reach; d += 1.5f) {
        const float s = front_s + d;
        Vec3 dir;
        Vec3 p = route_at(s, &dir);
        const float o = offset != 0 ? offset * std::min(1.0f, d / 9.0f) : detour_at(s);
        p += Vec3(dir.z, 0, -dir.x) * o;
        for (const Near& n : near) {
            const Vec3 rel = p - n.centre;
            const Vec3 right{n.forward.z, 0, -n.forward.x};
            const float dz =
                std::max(std::abs(rel.x * n.forward.x + rel.z * n.forward.z) - n.half_length, 0.0f);
            const float dx = std::max(std::abs(rel.x * right.x + rel.z * right.z) - n.half_width, 0.0f);
            if (dx * dx + dz * dz <= r * r) return d;
        }
    }
    return kNone;
}

bool Autopilot::find_detour(float gap, float& offset) const {
    NavMesh& mesh = m_driving_mesh ? *m_driving_mesh : m_mesh;
    const float reach = gap + 22;
    const float front_s = m_progress + m_front;
    for (int k = 1; k <= 12; ++k) {
        for (float side : {-1.0f, 1.0f}) {
            const float o = side * 0.5f * static_cast<float>(k);
            bool on_road = true;
            for (float d = 9; d <= reach && on_road; d += 3) {
                Vec3 dir;
                const Vec3 p = route_at(front_s + d, &dir);
                on_road = mesh.is_on_mesh(p + Vec3(dir.z, 0, -dir.x) * o, 1.0f);
            }
            if (on_road && traffic_gap(reach, o) > reach) {
                offset = o;
                return true;
            }
        }
    }
    return false;
}

float Autopilot::allowed_speed() const {
    const float cruise = m_settings.cruise_speed / 3.6f, corner = m_settings.corner_speed / 3.6f;
    const float decel = 1.2f;
    float allowed = cruise;
    // Turns ahead: the angle between the road 6 m before and 6 m after each point.
    for (size_t i = 0; i < m_route.size(); ++i) {
        float ds = m_route_s[i] - m_progress;
        if (ds < -4) continue;
        if (ds > 60) break;
        size_t a = i, b = i;
        while (a > 0 && m_route_s[i] - m_route_s[a] < 6) --a;
        while (b + 1 < m_route.size() && m_route_s[b] - m_route_s[i] < 6) ++b;
        if (a == i || b == i) continue;
        float turn = std::abs(signed_angle(flat(m_route[i] - m_route[a]), flat(m_route[b] - m_route[i])));
        float v_turn = cruise + (corner - cruise) * clamp01(turn / glm::radians(80.0f));
        allowed = std::min(allowed, std::sqrt(v_turn * v_turn + 2 * decel * std::max(0.0f, ds)));
    }
    // Coming to a stop on the target.
    float stop = std::sqrt(2 * 0.8f * std::max(0.0f, m_remaining - 0.15f));
    if (m_remaining > 1.0f) stop = std::max(stop, 0.9f);
    return std::min(allowed, stop);
}

Autopilot::State Autopilot::update(float dt) {
    if (m_state != State::Driving) {
        if (m_state == State::Arrived) m_bus.drive({0, 1, 0, 1});
        return m_state;
    }
    follow(dt);
    return m_state;
}

void Autopilot::follow(float dt) {
    const Vec3 origin = m_bus.object().position();
    const Vec3 heading = flat(m_bus.object().forward());
    const float v = m_bus.forward_speed() / 3.6f;

    // Progress: the closest route point to the bus, never going back.
    size_t best = 0;
    float best_d = 1e9f;
    for (size_t i = 0; i < m_route.size(); ++i) {
        if (m_route_s[i] < m_progress - 4) continue;
        if (m_route_s[i] > m_progress + 40) break;
        float d = glm::length(Vec3(origin.x, 0, origin.z) - m_route[i]);
        if (d < best_d) best_d = d, best = i;
    }
    m_progress = std::max(m_progress, m_route_s[best]);
    const Vec3 fwd = flat(m_target_rotation * kForward);
    const float along = glm::dot(origin - m_target, fwd);  // < 0 before the target
    m_remaining = std::max(m_route_s.back() - m_progress, 0.0f);
    if (m_remaining < 12) m_remaining = std::max(0.0f, -along);

    // Off the route (pushed, or a bad start): plan again from here.
    if (best_d > 9 && m_replans < 8) {
        ++m_replans;
        plan();
        return;
    }

    // Standing on the target: hold it there.
    if (std::abs(along) <= m_settings.stop_accuracy || (along > 0 && along < 1.2f && m_remaining < 0.01f)) {
        if (std::abs(m_bus.speed) < 0.3f && std::abs(along) <= m_settings.stop_accuracy) {
            m_state = State::Arrived;
            m_bus.drive({0, 1, 0, 1});
            return;
        }
    }

    // Past the target: back up onto it, with a fresh press of the brake at a standstill.
    if (along > m_settings.stop_accuracy && m_remaining < 0.01f) {
        if (v > 0.2f) {
            m_bus.drive({0, 1, 0, 0});
            m_brake_released = false;
            return;
        }
        if (!m_brake_released) {
            m_bus.drive({0, 0, 0, 0});
            m_brake_released = true;
            return;
        }
        float back = std::min(0.35f, 0.15f + 0.1f * along);
        m_bus.drive({0, back, 0, 0});
        return;
    }
    m_brake_released = false;

    // Pure pursuit from the rear axle to a point ahead on the route.
    const Vec3 rear = rear_axle();
    const float look = std::clamp(5.0f + 0.6f * std::abs(v), 6.0f, 13.0f);
    float target_s = m_progress + look;
    Vec3 goal = m_route.back();
    for (size_t i = best; i < m_route.size(); ++i)
        if (m_route_s[i] >= target_s) {
            goal = m_route[i];
            break;
        }
    if (target_s > m_route_s.back()) goal = m_route.back() + fwd * (target_s - m_route_s.back());
    if (m_detour != 0) {
        // Two statements: the side step must read the direction after route_at has written it.
        Vec3 dir;
        const Vec3 on_route = route_at(target_s, &dir);
        goal = on_route + Vec3(dir.z, 0, -dir.x) * detour_at(target_s);
    }
    Vec3 to_goal = goal - Vec3(rear.x, 0, rear.z);
    float ld = std::max(1.0f, glm::length(to_goal));
    float alpha = signed_angle(heading, flat(to_goal));
    float delta = std::atan(2 * wheelbase() * std::sin(alpha) / ld);
    float steer =
        std::clamp(glm::degrees(delta) / std::max(1.0f, max_steer_degrees(m_bus.speed)), -1.0f, 1.0f);

    // Speed: a little throttle above what holds the speed, the brake when too fast.
    float want = allowed_speed();
    // Traffic on the route: wait behind it; stood there a while, pull round it where the road allows.
    if (m_detour != 0 && m_progress > m_detour_to + 10) m_detour = 0;
    const float reach = std::clamp(v * v / (2 * 1.2f) + 12, 12.0f, 45.0f);
    const float gap = traffic_gap(reach, 0);
    if (gap < reach) {
        want = std::min(want, std::sqrt(2 * 1.2f * std::max(0.0f, gap - 4)));
        if (m_detour != 0) want = std::min(want, 12 / 3.6f);
        m_traffic_wait = std::abs(v) < 0.5f ? m_traffic_wait + dt : 0;
        float o = 0;
        if (m_traffic_wait > 3 && m_remaining > gap + 30 && find_detour(gap, o)) {
            m_detour = o;
            m_detour_from = m_progress + m_front;
            m_detour_to = m_progress + m_front + gap + 14;
            m_traffic_wait = 0;
        }
    } else {
        m_traffic_wait = 0;
    }
    float err = want - v;
    VehicleInput in;
    in.steer = steer;
    if (err > 0) {
        in.throttle = std::clamp(0.12f + 0.45f * err, 0.0f, 1.0f);
    } else if (err < -0.25f) {
        in.brake = std::clamp(-0.35f * err, 0.0f, 1.0f);
    }
    if (m_remaining < 0.2f || gap < 4) {
        in.throttle = 0;
        in.brake = 1;
    }

    // Stuck against something: back off a little and plan again.
    if (m_reverse_time > 0) {
        m_reverse_time -= dt;
        in = {0, m_reverse_time > 2.3f ? 0.0f : 0.5f, -steer, 0};
        if (m_reverse_time <= 0 && m_replans < 8) {
            ++m_replans;
            m_bus.drive({0, 1, 0, 0});
            plan();
            return;
        }
    } else if (in.throttle > 0.3f && std::abs(v) < 0.3f) {
        m_stuck_time += dt;
        if (m_stuck_time > 4) {
            m_stuck_time = 0;
            m_reverse_time = 2.5f;
        }
    } else {
        m_stuck_time = 0;
    }
    m_bus.drive(in);
}

void Autopilot::release() { m_bus.release_drive(); }

std::string Autopilot::describe() const {
    const Vec3 p = m_bus.object().position();
    char buf[200];
    std::snprintf(buf, sizeof buf, "bus at (%.1f, %.1f, %.1f), %.1f km/h, %.1f m of route left", p.x, p.y,
                  p.z, m_bus.speed, m_remaining);
    std::string out = buf;
    // The nearest traffic car tells a jam from a bus stuck on the kerb.
    if (TrafficController* traffic = TrafficController::instance()) {
        const TrafficCar* nearest = nullptr;
        float best = 1e9f;
        for (const Ref<TrafficCar>& c : traffic->cars()) {
            if (!c || !c->object().active_in_hierarchy()) continue;
            const float d = glm::length(c->object().position() - p);
            if (d < best) best = d, nearest = c.get();
        }
        if (nearest) {
            const Vec3 q = nearest->object().position();
            std::snprintf(buf, sizeof buf,
                          "; nearest traffic car %.1f m away at (%.1f, %.1f, %.1f), %.1f m/s", best, q.x, q.y,
                          q.z, nearest->speed);
            out += buf;
        }
    }
    return out;
}

}  // namespace citybus
