#pragma once
// A navigation agent that rides with its parent (the bus's "navigator" object): it never walks by
// itself, it only asks the scene's navigation mesh for the way from where it stands to a target.
// Its pose is its object's local pose. Switched off (object or component) it has no path, and after
// switching on it has none until the next setDestination.

#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/navigation/nav_mesh.h"

namespace citybus {

class NavMeshAgent : public Behaviour<NavMeshAgent> {
  public:
    static void describe(Describe<NavMeshAgent>& d);

    // Finds the path from the agent's position to `target` (both moved onto the mesh within its snap
    // box). The route line calls this every fixed step with the same target, so an unchanged query
    // is answered from the last one and a moved agent reuses the corridor ahead of it. False, and no
    // path, when switched off, off the mesh or when the target cannot be reached.
    bool setDestination(const Vec3& target);
    bool set_destination(const Vec3& target) { return setDestination(target); }
    // Corner points of the current path: first at the agent, last at the destination.
    const std::vector<Vec3>& corners() const { return m_corners; }
    int corner_count() const { return m_corner_count; }
    bool hasPath() const { return !m_corners.empty(); }
    const Vec3& destination() const { return m_destination; }
    void resetPath();

    void OnEnable() override;
    void OnDisable() override;

  private:
    void publish();

    // Read by scripts as NavMeshAgent.cornerCount and NavMeshAgent.corners.
    int m_corner_count = 0;
    std::vector<Vec3> m_corners;

    NavPath m_path;
    Vec3 m_destination{0};
    Vec3 m_asked_from{0};
    Vec3 m_asked_target{0};
    uint64_t m_asked_mesh = 0;
    bool m_asked = false;
    bool m_reported_no_mesh = false;
};

}  // namespace citybus
