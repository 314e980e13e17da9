// Whether a trigger and a collider overlap: all a trigger event needs. Bullet would build contact
// points, and for a door trigger standing over a kerb run its penetration solver on every triangle
// under the door every step; here the test stops at the first triangle that overlaps.

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <cmath>

#include "platform/physics/physics_internal.h"

namespace citybus {

namespace {

// Two boxes, by the separating axis test on their full extents (as Bullet's box-box contacts are).
bool boxes_overlap(const btBoxShape& a, const btTransform& ta, const btBoxShape& b, const btTransform& tb) {
    const btVector3 ha = a.getHalfExtentsWithMargin(), hb = b.getHalfExtentsWithMargin();
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    // b's axes in a's frame, and the centre offset in a's frame.
    btMatrix3x3 R = A.transposeTimes(B);
    btVector3 t = A.transpose() * (tb.getOrigin() - ta.getOrigin());
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) absR[i][j] = std::abs(R[i][j]) + 1e-6f;
    for (int i = 0; i < 3; ++i) {
        float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (std::abs(t[i]) >= ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        float d = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::abs(d) >= ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            float d = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::abs(d) >= ra + rb) return false;
        }
    }
    return true;
}

// Two convex shapes with their margins (a sphere is a point with its radius as margin, a capsule a
// segment): the distance between their cores against the margins.
bool convex_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                    const btTransform& tb) {
    btGjkEpaSolver2::sResults r;
    if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), r))
        return r.distance < a.getMargin() + b.getMargin();
    return r.status == btGjkEpaSolver2::sResults::Penetrating;
}

bool solid_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                   const btTransform& tb) {
    if (a.getShapeType() == BOX_SHAPE_PROXYTYPE && b.getShapeType() == BOX_SHAPE_PROXYTYPE)
        return boxes_overlap(static_cast<const btBoxShape&>(a), ta, static_cast<const btBoxShape&>(b), tb);
    return convex_overlap(a, ta, b, tb);
}

// The triangles of a mesh under a convex shape's bounds, until one overlaps it.
struct TriangleOverlap : btTriangleCallback {
    TriangleOverlap(const btConvexShape& convex, const btTransform& in_mesh)
        : m_convex(convex), m_in_mesh(in_mesh) {}
    void processTriangle(btVector3* v, int, int) override {
        if (found) return;
        btTriangleShape tri(v[0], v[1], v[2]);
        tri.setMargin(0);
        found = convex_overlap(m_convex, m_in_mesh, tri, btTransform::getIdentity());
    }
    bool found = false;

private:
    const btConvexShape& m_convex;
    const btTransform& m_in_mesh;
};

bool mesh_overlap(const btConcaveShape& mesh, const btTransform& tm, const btConvexShape& convex,
                  const btTransform& tc) {
    // In the mesh's own space, where its triangles are.
    btTransform in_mesh = tm.inverse() * tc;
    btVector3 lo, hi;
    convex.getAabb(in_mesh, lo, hi);
    TriangleOverlap cb(convex, in_mesh);
    mesh.processAllTriangles(&cb, lo, hi);
    return cb.found;
}

}  // namespace

bool colliders_overlap(const btCollisionObject& a, const btCollisionObject& b) {
    const btCollisionShape* sa = a.getCollisionShape();
    const btCollisionShape* sb = b.getCollisionShape();
    const btTransform& ta = a.getWorldTransform();
    const btTransform& tb = b.getWorldTransform();
    if (sa->isConvex() && sb->isConvex())
        return solid_overlap(*static_cast<const btConvexShape*>(sa), ta,
                             *static_cast<const btConvexShape*>(sb), tb);
    if (sa->isConcave() && sb->isConvex())
        return mesh_overlap(*static_cast<const btConcaveShape*>(sa), ta,
                            *static_cast<const btConvexShape*>(sb), tb);
    if (sa->isConvex() && sb->isConcave())
        return mesh_overlap(*static_cast<const btConcaveShape*>(sb), tb,
                            *static_cast<const btConvexShape*>(sa), ta);
    return false;  // two meshes never meet, in Bullet either
}

}  // namespace citybus
