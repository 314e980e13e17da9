#pragma once
// A navigation mesh built on a worker thread while the scene loads. The scene builder starts it, keeps
// yielding its progress until it is done, then installs the mesh:
//
//   auto build = NavMeshBuild::start(city_roads());
//   while (!build->done()) co_yield 0.2f + 0.6f * build->progress();
//   engine().system<NavigationSystem>().install(build->mesh());
//
// Routines can wait for it with co_await wait_for(build).

#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "platform/navigation/nav_mesh.h"
#include "platform/routine.h"

namespace citybus {

class NavMeshBuild : public Request {
  public:
    // Starts building at once on a worker thread; the geometry is moved there.
    static std::shared_ptr<NavMeshBuild> start(NavGeometry geometry, NavMeshSettings settings = {});
    NavMeshBuild(NavGeometry geometry, NavMeshSettings settings);
    // A build nobody waits for any more is cancelled; this returns once the worker has stopped.
    ~NavMeshBuild() override;
    NavMeshBuild(const NavMeshBuild&) = delete;
    NavMeshBuild& operator=(const NavMeshBuild&) = delete;

    bool done() const override;
    // Share of the tiles built, 0 to 1.
    float progress() const { return m_progress.load(); }
    // The built mesh (waits if the build is still running). Null when it failed; the first call
    // then writes the reason to the log. Main thread.
    std::shared_ptr<NavMesh> mesh();
    // Why the build failed, once done; empty when it worked.
    const std::string& error();

  private:
    void collect();

    std::atomic<float> m_progress{0};
    std::atomic<bool> m_cancel{false};
    std::future<NavMeshBuildResult> m_future;
    NavMeshBuildResult m_result;
    bool m_collected = false;
};

}  // namespace citybus
