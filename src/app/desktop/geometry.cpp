/*
 * Builds triangle lists for the renderer and tests bounding spheres against views and lights. The
 * make functions push vertices into a Builder, which settles each triangle's winding from its
 * vertex normals and at the end measures the bounding sphere. Round shapes go through lathe(),
 * which joins rings listed from top to bottom. Scene meshes are converted whole, or first sorted
 * into ground cells and then converted cell by cell.
 */
#include "app/desktop/geometry.h"

#include <cmath>
#include <unordered_map>

namespace citybus {

namespace {

constexpr float kPi = 3.14159265358979f;

// Clamped before scaling, so a value outside 0..1 saturates instead of wrapping around in the
// byte: 0.5 gives 128, 1.7 gives 255.
uint8_t to_byte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// Collects the vertices and indices of one shape. Vertices must be added before the triangles that
// use them, because triangle() reads their positions and normals back. finish() moves the geometry
// out, so a Builder serves for one shape.
class Builder {
public:
    explicit Builder(bool closed) { m_geometry.closed = closed; }

    uint32_t vertex(const Vec3& p, const Vec3& n, const Color& c = Color::white()) {
        m_geometry.vertices.push_back(
            {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}});
        return static_cast<uint32_t>(m_geometry.vertices.size() - 1);
    }

    // Every triangle is stored with cross(b - a, c - a) along the outside (its vertex normals), so one
    // front-face rule holds for all shapes.
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        Vec3 pa = pos(a), pb = pos(b), pc = pos(c);
        Vec3 n = norm(a) + norm(b) + norm(c);
        if (glm::dot(glm::cross(pb - pa, pc - pa), n) < 0) std::swap(b, c);
        m_geometry.indices.insert(m_geometry.indices.end(), {a, b, c});
    }
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }

    // The sphere is centred on the middle of the bounding box, so it encloses the shape but need
    // not be the smallest one. The radius needs that centre, hence the second pass. The unit cube
    // gets centre 0 and radius sqrt(0.75), about 0.87.
    Geometry finish() {
        Vec3 lo(1e30f), hi(-1e30f);
        for (const auto& v : m_geometry.vertices) {
            Vec3 p(v.position[0], v.position[1], v.position[2]);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        if (m_geometry.vertices.empty()) lo = hi = Vec3(0);
        m_geometry.center = (lo + hi) * 0.5f;
        float r2 = 0;
        for (const auto& v : m_geometry.vertices) {
            Vec3 d = Vec3(v.position[0], v.position[1], v.position[2]) - m_geometry.center;
            r2 = std::max(r2, glm::dot(d, d));
        }
        m_geometry.radius = std::sqrt(r2);
        return std::move(m_geometry);
    }

private:
    Vec3 pos(uint32_t i) const {
        const auto& v = m_geometry.vertices[i];
        return {v.position[0], v.position[1], v.position[2]};
    }
    Vec3 norm(uint32_t i) const {
        const auto& v = m_geometry.vertices[i];
        return {v.normal[0], v.normal[1], v.normal[2]};
    }
    Geometry m_geometry;
};

// Rings of a round shape from top to bottom: each ring's height and radius, and the normal's
// vertical part and radial part.
struct Ring {
    float y, radius, ny, nr;
};

// Joins each ring to the one before it with two triangles per segment. A ring has segments + 1
// vertices: the last lies at the full turn, on top of the first, so `s + 1` needs no wrap-around.
// A ring's ny and nr must not both be 0, or its normal cannot be normalised.
void lathe(Builder& b, const std::vector<Ring>& rings, int segments) {
    std::vector<uint32_t> prev, cur;
    for (size_t i = 0; i < rings.size(); ++i) {
        cur.clear();
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Vec3 dir(std::cos(phi), 0, std::sin(phi));
            const Ring& r = rings[i];
            Vec3 n = glm::normalize(dir * r.nr + Vec3(0, r.ny, 0));
            cur.push_back(b.vertex(dir * r.radius + Vec3(0, r.y, 0), n));
        }
        if (i > 0) {
            for (int s = 0; s < segments; ++s) {
                // Skip the slivers at the poles, where a ring has shrunk to a point.
                if (rings[i - 1].radius > 1e-5f) b.triangle(prev[s], prev[s + 1], cur[s + 1]);
                // The radius is compared with a small threshold because the sine of kPi in float
                // is close to 0 but not exactly 0.
                if (rings[i].radius > 1e-5f) b.triangle(prev[s], cur[s + 1], cur[s]);
            }
        }
        // This ring becomes the upper one of the next strip; the other buffer is cleared and
        // reused.
        std::swap(prev, cur);
    }
}

// A flat disc of radius 0.5 at height y, as a fan around its centre. It has vertices of its own
// because its normals are vertical: sharing the rim with the side would shade the edge as if it
// were rounded. The sign of ny decides which way the triangles face.
void cap(Builder& b, float y, float ny, int segments) {
    uint32_t centre = b.vertex({0, y, 0}, {0, ny, 0});
    for (int s = 0; s <= segments; ++s) {
        float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        uint32_t v = b.vertex({0.5f * std::cos(phi), y, 0.5f * std::sin(phi)}, {0, ny, 0});
        if (s > 0) b.triangle(centre, v - 1, v);
    }
}

}  // namespace

Geometry make_box() {
    Builder b(true);
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Face& f : faces) {
        // The face's middle, from which half steps along u and v reach the corners: for +x, `a` is
        // (0.5, -0.5, -0.5). Each face has its own four vertices, so the edges stay sharp.
        Vec3 c = f.n * 0.5f;
        uint32_t a = b.vertex(c - f.u * 0.5f - f.v * 0.5f, f.n);
        uint32_t bb = b.vertex(c + f.u * 0.5f - f.v * 0.5f, f.n);
        uint32_t cc = b.vertex(c + f.u * 0.5f + f.v * 0.5f, f.n);
        uint32_t d = b.vertex(c - f.u * 0.5f + f.v * 0.5f, f.n);
        b.quad(a, bb, cc, d);
    }
    return b.finish();
}

Geometry make_cylinder(int segments) {
    Builder b(true);
    lathe(b, {{0.5f, 0.5f, 0, 1}, {-0.5f, 0.5f, 0, 1}}, segments);
    cap(b, 0.5f, 1, segments);
    cap(b, -0.5f, -1, segments);
    return b.finish();
}

Geometry make_sphere(int segments, int rings) {
    Builder b(true);
    std::vector<Ring> rs;
    for (int i = 0; i <= rings; ++i) {
        float theta = kPi * static_cast<float>(i) / static_cast<float>(rings);
        // The angle runs from 0 at the top to kPi at the bottom. With 10 rings, i = 5 is the
        // equator: height about 0, radius 0.5.
        rs.push_back({0.5f * std::cos(theta), 0.5f * std::sin(theta), std::cos(theta), std::sin(theta)});
    }
    lathe(b, rs, segments);
    return b.finish();
}

Geometry make_capsule(float height, int segments, int rings) {
    Builder b(true);
    // Also the height of the upper half sphere's centre: a height of 3 gives half = 1 and a top at
    // 1.5. At 1 or less it is 0 and the capsule is a plain sphere.
    float half = std::max(height, 1.0f) * 0.5f - 0.5f;  // half the straight part
    std::vector<Ring> rs;
    for (int i = 0; i <= rings; ++i) {
        float theta = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
        rs.push_back(
            {half + 0.5f * std::cos(theta), 0.5f * std::sin(theta), std::cos(theta), std::sin(theta)});
    }
    // The equator is added twice, at +half and at -half, and the strip that lathe() puts between
    // these two rings is the straight side. With half = 0 that strip has no area.
    for (int i = 0; i <= rings; ++i) {
        float theta = 0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
        rs.push_back(
            {-half + 0.5f * std::cos(theta), 0.5f * std::sin(theta), std::cos(theta), std::sin(theta)});
    }
    lathe(b, rs, segments);
    return b.finish();
}

Geometry make_plane() {
    Builder b(false);
    Vec3 n(0, 1, 0);
    // The language does not fix the order in which these arguments are evaluated, so the vertices'
    // numbers may differ, but each argument still carries the index of its own corner.
    b.quad(b.vertex({-0.5f, 0, -0.5f}, n), b.vertex({-0.5f, 0, 0.5f}, n), b.vertex({0.5f, 0, 0.5f}, n),
           b.vertex({0.5f, 0, -0.5f}, n));
    return b.finish();
}

Geometry make_quad() {
    Builder b(false);
    Vec3 n(0, 0, -1);
    b.quad(b.vertex({-0.5f, -0.5f, 0}, n), b.vertex({-0.5f, 0.5f, 0}, n), b.vertex({0.5f, 0.5f, 0}, n),
           b.vertex({0.5f, -0.5f, 0}, n));
    return b.finish();
}

Geometry make_custom(const Mesh& mesh) {
    Builder b(false);
    if (!mesh.valid()) return b.finish();
    bool coloured = !mesh.colors.empty();
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        // Corners are not shared between triangles, since each needs the normal of its own face.
        // Up to two indices left over at the end are ignored by the loop.
        uint32_t i[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        Vec3 p[3] = {mesh.vertices[i[0]], mesh.vertices[i[1]], mesh.vertices[i[2]]};
        Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        float len = glm::length(n);
        // A triangle without area has no normal of its own; it gets "up" rather than a division by
        // zero.
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
        uint32_t v[3];
        for (int k = 0; k < 3; ++k) v[k] = b.vertex(p[k], n, coloured ? mesh.colors[i[k]] : Color::white());
        b.triangle(v[0], v[1], v[2]);
    }
    return b.finish();
}

std::vector<Geometry> make_custom_pieces(const Mesh& mesh, float size) {
    std::vector<Geometry> out;
    if (!mesh.valid() || mesh.indices.empty()) return out;
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Vec3& v : mesh.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // Keeps the divisions below away from zero and negative sizes.
    size = std::max(size, 1e-3f);
    // 100 m at size 30 makes 4 columns. The limit of 64 per side bounds the number of cells; on a
    // larger mesh, what lies past the 64th cell is collected in the last one.
    const int nx = std::clamp(static_cast<int>(std::ceil((hi.x - lo.x) / size)), 1, 64);
    const int nz = std::clamp(static_cast<int>(std::ceil((hi.z - lo.z) / size)), 1, 64);
    std::vector<Mesh> cells(static_cast<size_t>(nx * nz));
    std::vector<std::unordered_map<uint32_t, uint32_t>> remap(cells.size());  // mesh vertex to piece vertex
    bool coloured = !mesh.colors.empty();
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        // A triangle goes whole into the cell of its middle and is not cut at the border, so the
        // bounds of neighbouring pieces may overlap. The clamps below take in a middle that lies
        // exactly on the far edge.
        Vec3 mid = (mesh.vertices[mesh.indices[t]] + mesh.vertices[mesh.indices[t + 1]] +
                    mesh.vertices[mesh.indices[t + 2]]) /
                   3.0f;
        int cx = std::clamp(static_cast<int>((mid.x - lo.x) / size), 0, nx - 1);
        int cz = std::clamp(static_cast<int>((mid.z - lo.z) / size), 0, nz - 1);
        size_t cell = static_cast<size_t>(cz * nx + cx);
        Mesh& m = cells[cell];
        auto& map = remap[cell];
        for (int k = 0; k < 3; ++k) {
            uint32_t i = mesh.indices[t + static_cast<size_t>(k)];
            // A mesh vertex first met in this cell gets the next free number there; later uses
            // find that number again. Its colour must be pushed together with it, because
            // positions and colours share one index.
            auto [at, fresh] = map.try_emplace(i, static_cast<uint32_t>(m.vertices.size()));
            if (fresh) {
                m.vertices.push_back(mesh.vertices[i]);
                if (coloured) m.colors.push_back(mesh.colors[i]);
            }
            m.indices.push_back(at->second);
        }
    }
    for (const Mesh& m : cells)
        if (!m.indices.empty()) out.push_back(make_custom(m));
    return out;
}

// glm stores columns first, so m[column][row] picks out the matrix's rows here. In clip space a
// visible point has -w <= x <= w, and x + w >= 0 is row 3 plus row 0; the other planes follow in
// the same way.
Frustum::Frustum(const glm::mat4& m) {
    glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = r3 + r0;  // left
    planes[1] = r3 - r0;  // right
    planes[2] = r3 + r1;  // bottom
    planes[3] = r3 - r1;  // top
    planes[4] = r3 + r2;  // near
    planes[5] = r3 - r2;  // far
    // With normals of unit length, a plane gives a true distance that sees() can compare with a
    // radius.
    for (auto& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
}

bool Frustum::sees(const Vec3& c, float r) const {
    for (const auto& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

bool light_reaches(const Vec3& light_at, const Vec3& aim, float range, float cos_edge, const Vec3& center,
                   float radius) {
    const Vec3 v = center - light_at;
    const float d2 = glm::dot(v, v), reach = radius + range;
    if (d2 >= reach * reach) return false;
    // No cosine is below -1, so -1.5 separates the point-light marker from real cones with room to
    // spare.
    if (cos_edge < -1.5f) return true;  // a point light
    const float along = glm::dot(v, aim);
    if (along < -radius) return false;  // behind the lamp
    // The distance from the axis, by Pythagoras. Rounding can push the difference just below 0,
    // where the square root would give NaN. Example: a cone with cosine 0.5 and a centre 2 along
    // and 5 across gives 2.5 - 1.73 = 0.77, so a radius of 1 is reached and 0.5 is not.
    const float across = std::sqrt(std::max(d2 - along * along, 0.0f));
    const float sin_edge = std::sqrt(std::max(1 - cos_edge * cos_edge, 0.0f));
    // Distance from the cone's surface, outside counting positive.
    return cos_edge * across - along * sin_edge <= radius;
}

}  // namespace citybus
