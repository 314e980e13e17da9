/*
 * Turns a line's points into pairs of vertices set off to either side of it, square to the view,
 * and joins neighbouring pairs with two triangles, appending to buffers that may already hold
 * other geometry.
 */
#include "app/desktop/line_strip.h"

#include <cmath>

namespace citybus {

namespace {
// Rounds to nearest after clamping: 0.5 gives 127.5 and so 128.
uint8_t to_byte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }
}  // namespace

void append_line_strip(const LineRenderer& line, const Color& color, const LineView& view,
                       std::vector<GeometryVertex>& vertices, std::vector<uint32_t>& indices) {
    const auto& points = line.positions();
    const size_t n = points.size();
    if (n < 2) return;
    auto world = [&](size_t i) {
        return line.useWorldSpace ? points[i] : line.object().transform_point(points[i]);
    };

    float total = 0;
    // Measured between transformed points, so `along / total` runs from 0 to 1 whatever the
    // object's scale.
    for (size_t i = 1; i < n; ++i) total += glm::length(world(i) - world(i - 1));

    const uint8_t c[4] = {to_byte(color.r), to_byte(color.g), to_byte(color.b), to_byte(color.a)};
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    Vec3 prev = world(0), here = prev;
    float along = 0;
    Vec3 last_side(1, 0, 0);
    for (size_t i = 0; i < n; ++i) {
        Vec3 next = i + 1 < n ? world(i + 1) : here;
        if (i > 0) along += glm::length(here - prev);
        Vec3 tangent = next - prev;
        // The tangent spans both neighbours to smooth the bend. Where they coincide, as when a
        // line doubles back, the incoming segment decides.
        if (glm::dot(tangent, tangent) < 1e-12f) tangent = here - prev;
        Vec3 to_eye = view.orthographic ? -view.forward : view.eye - here;
        Vec3 side = glm::cross(tangent, to_eye);
        float len = glm::length(side);
        // A point seen end-on has no sideways direction; keep the previous one.
        side = len > 1e-9f ? side / len : last_side;
        last_side = side;
        float width = line.width_at(total > 0 ? along / total : 0);
        if (view.max_width > 0) width = std::min(width, view.max_width);
        Vec3 normal = glm::length(to_eye) > 1e-9f ? glm::normalize(to_eye) : Vec3(0, 1, 0);
        for (float s : {-0.5f, 0.5f}) {
            Vec3 p = here + side * (s * width);
            vertices.push_back({{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}, {c[0], c[1], c[2], c[3]}});
        }
        if (i > 0) {
            // With base 0 and i = 1, a is 0, giving triangles 0, 1, 3 and 0, 3, 2.
            uint32_t a = base + static_cast<uint32_t>(2 * (i - 1));
            indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
        prev = here;
        here = next;
    }
}

}  // namespace citybus
