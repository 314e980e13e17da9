#pragma once
// A driver for the headless runner and the tests. Given a target pose, it plans a route on the
// navigation mesh and drives the player's bus there through its pedals and steering (never by
// moving the body), at a sane speed, and stops with the bus standing on the target.

#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace citybus {

class NavMesh;
class VehicleController;

class Autopilot {
public:
    enum class State { Driving, Arrived, NoRoute };

    struct Settings {
        float cruise_speed = 38;         // km/h on straight road
        float corner_speed = 14;         // km/h through a right-angle turn
        float stop_accuracy = 0.35f;     // m along the target's heading
        float approach_length = 28;      // m of straight road lined up before the target
        float lateral_tolerance = 0.9f;  // m across the target's heading
        bool yield_to_traffic = true;    // wait behind traffic cars on the route, and pull round them
    };

    // `mesh` is the scene's navigation mesh; the autopilot plans on a copy of it kept further from
    // the kerbs, since a bus needs more room than the mesh's agent.
    Autopilot(VehicleController& bus, NavMesh& mesh);
    Autopilot(VehicleController& bus, NavMesh& mesh, Settings settings);
    ~Autopilot();

    // Plans the route to the pose. False when no route exists.
    bool set_target(const Vec3& position, const Quat& rotation);
    // Call once per frame: reads the bus and sets its demand. Arrived once the bus stands on the
    // target at rest.
    State update(float dt);
    // Hands the pedals back to the player.
    void release();

    const std::vector<Vec3>& route() const { return m_route; }
    // Metres left along the route to the target.
    float remaining() const { return m_remaining; }
    std::string describe() const;

private:
    bool plan();
    void follow(float dt);
    Vec3 rear_axle() const;
    float wheelbase() const;
    float max_steer_degrees(float speed_kmh) const;
    float allowed_speed() const;
    // Moves the route into the right half of the road, where the traffic expects the bus, as far as
    // the road allows, except at its start and on the lined-up approach to the target.
    void keep_right();
    // Route point and direction at a distance along the route (clamped).
    Vec3 route_at(float s, Vec3* direction = nullptr) const;
    // How far the bus steers aside from its route at a distance along it (pulling round traffic).
    float detour_at(float s) const;
    // Metres from the bus's front to the nearest traffic car on its route within `reach`, driving
    // `offset` aside from it past the front; a large number when there is none.
    float traffic_gap(float reach, float offset) const;
    // An offset that takes the bus past the traffic `gap` ahead on the road; false when there is none.
    bool find_detour(float gap, float& offset) const;

    VehicleController& m_bus;
    NavMesh& m_mesh;
    std::shared_ptr<NavMesh> m_driving_mesh;
    Settings m_settings;
    Vec3 m_target{0};
    Quat m_target_rotation{1, 0, 0, 0};
    std::vector<Vec3> m_route;
    std::vector<float> m_route_s;  // distance along the route at each point
    float m_progress = 0;          // distance along the route of the bus's rear axle
    float m_remaining = 0;
    State m_state = State::NoRoute;
    float m_stuck_time = 0;
    float m_reverse_time = 0;
    float m_replan_timer = 0;
    bool m_brake_released = false;
    int m_replans = 0;
    float m_front = 0;                         // from the rear axle to the front bumper, along the heading
    float m_traffic_wait = 0;                  // s stood behind traffic
    float m_detour = 0;                        // m aside (right positive) while pulling round traffic
    float m_detour_from = 0, m_detour_to = 0;  // route distances where the pull starts and ends
};

}  // namespace citybus
