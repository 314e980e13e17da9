#include "app/autopilot.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/navigation/nav_mesh.h"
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
    if (s < -8 && s > -(m_settings.approach_length + 90) && std::abs(lat) < 3.5f && glm::dot(heading, fwd) > 0.85f) {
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
                         {8.0f, 4.0f, m_settings.approach_length * 0.5f + 6.0f}, look_rotation(fwd)};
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
    m_progress = 0;
    m_remaining = total;
    m_state = State::Driving;
    m_stuck_time = 0;
    m_reverse_time = 0;
    return true;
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
    Vec3 to_goal = goal - Vec3(rear.x, 0, rear.z);
    float ld = std::max(1.0f, glm::length(to_goal));
    float alpha = signed_angle(heading, flat(to_goal));
    float delta = std::atan(2 * wheelbase() * std::sin(alpha) / ld);
    float steer = std::clamp(glm::degrees(delta) / std::max(1.0f, max_steer_degrees(m_bus.speed)), -1.0f, 1.0f);

    // Speed: a little throttle above what holds the speed, the brake when too fast.
    float want = allowed_speed();
    float err = want - v;
    VehicleInput in;
    in.steer = steer;
    if (err > 0) {
        in.throttle = std::clamp(0.12f + 0.45f * err, 0.0f, 1.0f);
    } else if (err < -0.25f) {
        in.brake = std::clamp(-0.35f * err, 0.0f, 1.0f);
    }
    if (m_remaining < 0.2f) {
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
    std::snprintf(buf, sizeof buf, "bus at (%.1f, %.1f, %.1f), %.1f km/h, %.1f m of route left", p.x, p.y, p.z,
                  m_bus.speed, m_remaining);
    return buf;
}

}  // namespace citybus
