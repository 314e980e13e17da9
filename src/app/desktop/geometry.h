#pragma once
// Triangles for the renderer, built on the CPU once per shape: the unit primitives the game's models
// are made of and the meshes that scenes build in code. No OpenGL here, so the shapes are testable
// without a display.

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/render/mesh.h"

namespace citybus {

struct GeometryVertex {
    float position[3];
    float normal[3];
    uint8_t color[4];
};

struct Geometry {
    std::vector<GeometryVertex> vertices;
    std::vector<uint32_t> indices;
    float radius = 0;      // of the bounding sphere around `center`
    Vec3 center{0, 0, 0};  // in the shape's own frame
    bool closed = false;   // a solid seen only from outside: back faces may be culled
};

// Unit shapes centred on the origin, with outward normals: a 1 m cube; a cylinder and a sphere 1 m
// across and 1 m high (cylinder standing on y); a plane 1 x 1 on x-z facing up; a quad 1 x 1 on x-y
// facing -z.
Geometry make_box();
Geometry make_cylinder(int segments = 16);
Geometry make_sphere(int segments = 16, int rings = 10);
// A capsule 1 m across and `height` m high (at least 1): two half spheres on a cylinder. The ends stay
// round only when it is scaled evenly across, so the renderer builds one per height-to-width ratio.
Geometry make_capsule(float height, int segments = 16, int rings = 5);
Geometry make_plane();
Geometry make_quad();
// A mesh of the scene: one flat-shaded triangle per input triangle (the winding may be either way, so
// each triangle gets its own face normal and the shader turns it towards the viewer). Vertex colours
// are kept; without them the vertices are white. An invalid mesh gives empty geometry.
Geometry make_custom(const Mesh& mesh);
// The same, cut into pieces of about `size` x `size` metres on the ground (by where each triangle's
// middle lies), so a big mesh is culled piece by piece. Empty pieces are left out.
std::vector<Geometry> make_custom_pieces(const Mesh& mesh, float size);

// The six planes of a camera's view (from its projection times view matrix, OpenGL clip space), for
// culling by bounding spheres.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& view_projection);
    // Whether any part of the sphere may be in view (a sphere just outside a corner may pass).
    bool sees(const Vec3& center, float radius) const;
};

// Whether a light at `light_at` shining along `aim` (unit length) can reach any part of a sphere:
// within `range` and, for a spot light (`cos_edge` the cosine of its half cone; below -1.5 for a point
// light), inside its cone.
bool light_reaches(const Vec3& light_at, const Vec3& aim, float range, float cos_edge, const Vec3& center,
                   float radius);

}  // namespace citybus
