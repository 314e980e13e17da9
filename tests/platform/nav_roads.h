#pragma once
// Synthetic road networks for the navigation tests and benchmarks, until the city map is authored:
// straight road strips cut into short pieces the way an authored road mesh comes.

#include <cmath>

#include "platform/navigation/nav_mesh.h"

namespace citybus::testing {

// Appends a flat road strip from a to b (centre line, y = road height) of the given width, cut into
// pieces of about `piece` metres.
inline void add_road(NavGeometry& g, Vec3 a, Vec3 b, float width, float piece = 4.0f,
                     float (*height)(float, float) = nullptr) {
    const Vec3 along = b - a;
    const float length = std::sqrt(along.x * along.x + along.z * along.z);
    if (length <= 0) return;
    const Vec3 side = Vec3(-along.z, 0, along.x) / length * (width * 0.5f);
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / piece)));
    const int first = static_cast<int>(g.vertices.size());
    for (int i = 0; i <= pieces; ++i) {
        Vec3 c = a + along * (static_cast<float>(i) / pieces);
        Vec3 l = c - side, r = c + side;
        if (height) {
            l.y = height(l.x, l.z);
            r.y = height(r.x, r.z);
        }
        g.vertices.push_back(l);
        g.vertices.push_back(r);
    }
    for (int i = 0; i < pieces; ++i) {
        const int v = first + i * 2;
        g.triangles.insert(g.triangles.end(), {v, v + 1, v + 2, v + 1, v + 3, v + 2});
    }
}

// The test town: a square ring road, 200 m a side and 10 m wide, a cross of two streets through its
// middle, and a short street on its own 150 m east of the ring that no road leads to.
struct TestTown {
    static constexpr float kHalf = 100.0f;  // ring centre line at x, z = +-100
    static constexpr float kWidth = 10.0f;
    static NavGeometry geometry() {
        NavGeometry g;
        const float h = kHalf, e = kHalf + kWidth / 2;  // corners overlap so the ring is closed
        add_road(g, {-e, 0, -h}, {e, 0, -h}, kWidth);
        add_road(g, {-e, 0, h}, {e, 0, h}, kWidth);
        add_road(g, {-h, 0, -e}, {-h, 0, e}, kWidth);
        add_road(g, {h, 0, -e}, {h, 0, e}, kWidth);
        add_road(g, {-h, 0, 0}, {h, 0, 0}, 8.0f);
        add_road(g, {0, 0, -h}, {0, 0, h}, 8.0f);
        add_road(g, {250, 0, -40}, {250, 0, 40}, kWidth);
        return g;
    }
};

// A city grid: `streets` streets each way across a square of `size` metres, widths 7 to 14 m, on
// gently rolling ground. The defaults make about 1.5 km square, 42 km of road and 20k triangles.
struct CityGrid {
    float size = 1500.0f;
    int streets = 14;
    float piece = 4.2f;

    static float ground(float x, float z) { return 3.0f * std::sin(x / 210.0f) * std::cos(z / 260.0f); }
    float spacing() const { return size / static_cast<float>(streets - 1); }
    static float width(int street) { return 7.0f + static_cast<float>((street * 5) % 8); }

    NavGeometry geometry() const {
        NavGeometry g;
        for (int i = 0; i < streets; ++i) {
            const float at = i * spacing();
            add_road(g, {at, 0, 0}, {at, 0, size}, width(i), piece, &ground);
            add_road(g, {0, 0, at}, {size, 0, at}, width(i + 3), piece, &ground);
        }
        return g;
    }
    // Points just inside the first and the last crossing, for corner-to-corner paths.
    Vec3 south_west() const { return {3, ground(3, 3), 3}; }
    Vec3 north_east() const { return {size - 3, ground(size - 3, size - 3), size - 3}; }
};

}  // namespace citybus::testing
