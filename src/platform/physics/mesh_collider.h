#pragma once
// A static triangle mesh (roads, kerbs, buildings). Only static: on an object that moves with a
// Rigidbody it is left out of the world with a log line. Solid only where its triangles are, so as a
// trigger it notices colliders that cross its surface, not ones wholly inside it.

#include <vector>

#include "platform/physics/collider.h"

namespace citybus {

class MeshCollider : public Behaviour<MeshCollider, Collider> {
public:
    std::vector<Vec3> vertices;  // local units
    std::vector<int> indices;    // three per triangle

    static void describe(Describe<MeshCollider>& d);
    // Replaces the mesh; the world rebuilds it at its next step. Editing the vectors in place is seen
    // only when their sizes change.
    void set_mesh(std::vector<Vec3> vertices, std::vector<int> indices);
    ColliderShape shape() const override;

private:
    uint64_t m_version = 0;
};

}  // namespace citybus
