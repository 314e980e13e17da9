/*
 * Runs NavMesh::build on its own thread and hands the result to the owner. The worker shares only
 * the progress and cancel atomics with this object; the result travels through the future, which
 * collect empties once.
 */
#include "platform/navigation/nav_mesh_build.h"

#include <chrono>

#include "platform/log.h"

namespace citybus {

std::shared_ptr<NavMeshBuild> NavMeshBuild::start(NavGeometry geometry, NavMeshSettings settings) {
    return std::make_shared<NavMeshBuild>(std::move(geometry), settings);
}

NavMeshBuild::NavMeshBuild(NavGeometry geometry, NavMeshSettings settings) {
    m_future = std::async(std::launch::async, [this, g = std::move(geometry), s = settings] {
        return NavMesh::build(g, s, &m_progress, &m_cancel);
    });
}

NavMeshBuild::~NavMeshBuild() {
    if (m_future.valid()) {
        // The worker holds `this`, so it must have finished before the members go away.
        m_cancel = true;
        m_future.wait();
    }
}

bool NavMeshBuild::done() const {
    // Collecting leaves the future invalid, which therefore counts as done.
    return !m_future.valid() || m_future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void NavMeshBuild::collect() {
    if (m_collected) return;
    m_collected = true;
    m_result = m_future.get();
    m_progress = 1.0f;
    if (!m_result.mesh) log_line("Navigation mesh not built: " + m_result.error);
}

std::shared_ptr<NavMesh> NavMeshBuild::mesh() {
    collect();
    return m_result.mesh;
}

const std::string& NavMeshBuild::error() {
    collect();
    return m_result.error;
}

}  // namespace citybus
