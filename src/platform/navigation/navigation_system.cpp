/*
 * Keeps a list of scene and mesh pairs, filled by install and searched by find. Lookups return raw
 * pointers, while ownership stays with the shared pointers in the list.
 */
#include "platform/navigation/navigation_system.h"

#include <algorithm>

#include "platform/scene.h"

namespace citybus {

void NavigationSystem::install(std::shared_ptr<NavMesh> mesh) {
    Engine& e = engine();
    const Scene* scene = e.build_scene() ? e.build_scene() : e.active_scene();
    if (scene) install(*scene, std::move(mesh));
}

void NavigationSystem::install(const Scene& scene, std::shared_ptr<NavMesh> mesh) {
    // Removing first keeps one entry per scene, so find can stop at its first match; a null mesh
    // then simply adds nothing.
    std::erase_if(m_meshes, [&](const Entry& e) { return e.scene == &scene; });
    if (mesh) m_meshes.push_back({&scene, std::move(mesh)});
}

NavMesh* NavigationSystem::find(const Scene* scene) const {
    for (const Entry& e : m_meshes)
        if (e.scene == scene) return e.mesh.get();
    return nullptr;
}

NavMesh* NavigationSystem::mesh() const { return find(engine().active_scene()); }

NavMesh* NavigationSystem::mesh_for(const SceneObject& object) const {
    const Scene* scene = object.scene();
    // A persistent scene's objects follow whichever scene is active.
    if (scene && scene->persistent()) return mesh();
    return find(scene);
}

void NavigationSystem::on_scene_unloaded(Scene& scene) {
    std::erase_if(m_meshes, [&](const Entry& e) { return e.scene == &scene; });
}

}  // namespace citybus
