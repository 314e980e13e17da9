/*
 * Answers path requests for one agent by passing its position and target to the scene's navigation
 * mesh, and copies the resulting corners into the fields that scripts read. Requests run through
 * setDestination, which remembers the last question asked; resetPath forgets it, and both finish
 * in publish so the copies follow m_path.
 */
#include "platform/navigation/nav_mesh_agent.h"

#include "platform/engine.h"
#include "platform/navigation/navigation_system.h"

namespace citybus {

CITYBUS_COMPONENT(NavMeshAgent);

namespace {
// Closer than this the agent and the target count as not moved: the same answer holds.
constexpr float kSamePlace = 1e-3f;
}  // namespace

void NavMeshAgent::describe(Describe<NavMeshAgent>& d) {
    d.field("cornerCount", &NavMeshAgent::m_corner_count)
        .field("corners", &NavMeshAgent::m_corners)
        .op("resetPath", &NavMeshAgent::resetPath);
}

bool NavMeshAgent::setDestination(const Vec3& target) {
    m_destination = target;
    if (!live()) {
        resetPath();
        return false;
    }
    auto* system = engine().find_system<NavigationSystem>();
    NavMesh* mesh = system ? system->mesh_for(object()) : nullptr;
    if (!mesh) {
        if (!m_reported_no_mesh) {
            m_reported_no_mesh = true;
            log_line("NavMeshAgent on '" + object().name() + "': no navigation mesh in this scene");
        }
        resetPath();
        return false;
    }
    const Vec3 from = object().position();
    // Distances are taken from the last searched points, so slow drift adds up: at 0.4 mm a step,
    // the third step (1.2 mm) searches again. A failed search is remembered too.
    if (m_asked && m_asked_mesh == mesh->serial() && distance(from, m_asked_from) < kSamePlace &&
        distance(target, m_asked_target) < kSamePlace)
        return hasPath();
    m_asked = true;
    m_asked_mesh = mesh->serial();
    m_asked_from = from;
    m_asked_target = target;
    mesh->update_path(m_path, from, target);
    publish();
    return hasPath();
}

void NavMeshAgent::resetPath() {
    m_path.clear();
    m_asked = false;
    publish();
}

void NavMeshAgent::publish() {
    m_corners = m_path.corners();
    m_corner_count = static_cast<int>(m_corners.size());
}

void NavMeshAgent::OnEnable() { resetPath(); }
void NavMeshAgent::OnDisable() { resetPath(); }

}  // namespace citybus
