/*
 * Holds a triangle mesh and reports it to the physics world as a stamp, not as geometry.
 */
#include "platform/physics/mesh_collider.h"

namespace citybus {

CITYBUS_COMPONENT(MeshCollider);

void MeshCollider::describe(Describe<MeshCollider>& d) {
    d.field("vertices", &MeshCollider::vertices).field("indices", &MeshCollider::indices);
}

void MeshCollider::set_mesh(std::vector<Vec3> v, std::vector<int> i) {
    vertices = std::move(v);
    indices = std::move(i);
    ++m_version;
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    // After one set_mesh with 4 vertices and 6 indices: (1 << 40) ^ (4 << 20) ^ 6.
    s.mesh_version = (m_version << 40) ^ (static_cast<uint64_t>(vertices.size()) << 20) ^ indices.size();
    return s;
}

}  // namespace citybus
