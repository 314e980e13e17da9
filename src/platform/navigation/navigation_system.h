#pragma once
// Holds each loaded scene's navigation mesh. A mesh belongs to the scene that installed it and is
// dropped when that scene unloads, so the garage never searches the driving scene's roads.

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/navigation/nav_mesh.h"

namespace citybus {

class NavigationSystem : public System {
  public:
    // Installs the mesh for the scene being built (from a scene builder) or else for the active scene,
    // replacing the one it had; null removes it.
    void install(std::shared_ptr<NavMesh> mesh);
    void install(const Scene& scene, std::shared_ptr<NavMesh> mesh);
    // The mesh of the active scene, or null.
    NavMesh* mesh() const;
    // The mesh an object's agent searches: its own scene's, else (objects kept across loads) the
    // active scene's.
    NavMesh* mesh_for(const SceneObject& object) const;

    void on_scene_unloaded(Scene& scene) override;

  private:
    NavMesh* find(const Scene* scene) const;
    struct Entry {
        const Scene* scene;
        std::shared_ptr<NavMesh> mesh;
    };
    std::vector<Entry> m_meshes;
};

}  // namespace citybus
