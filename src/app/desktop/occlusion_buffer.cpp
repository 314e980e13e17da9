#include "app/desktop/occlusion_buffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace citybus {

namespace {

constexpr float kNearest = 1e-3f;  // what comes closer to the eye plane is never judged

struct Point {
    float x, y;
};

float cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex outline of the points, counter-clockwise (monotone chain); `points` is reordered.
int convex_hull(Point* points, int n, Point* hull) {
    std::sort(points, points + n,
              [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    return k - 1;  // the last point repeats the first
}

// The cells from `first` up to `end` that the span from `lo` to `hi` overlaps, within `count` cells
// (clamped as floats first: a point near the eye plane lands far outside).
void cells_under(float lo, float hi, int count, int& first, int& end) {
    const float n = static_cast<float>(count);
    first = static_cast<int>(std::floor(std::clamp(lo, 0.0f, n)));
    end = static_cast<int>(std::ceil(std::clamp(hi, 0.0f, n)));
}

}  // namespace

OcclusionBuffer::OcclusionBuffer(int width, int height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)) {}

void OcclusionBuffer::begin(const glm::mat4& view_projection) {
    m_view_projection = view_projection;
    m_depth.assign(static_cast<size_t>(m_width * m_height), std::numeric_limits<float>::infinity());
}

void OcclusionBuffer::add_box(const glm::mat4& model) {
    if (m_depth.empty()) return;
    const glm::mat4 to_clip = m_view_projection * model;
    Point points[8], hull[17];
    float farthest = 0;
    for (int i = 0; i < 8; ++i) {
        glm::vec4 q =
            to_clip * glm::vec4(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f, 1);
        if (q.w <= kNearest) return;
        points[i] = {(q.x / q.w * 0.5f + 0.5f) * static_cast<float>(m_width),
                     (q.y / q.w * 0.5f + 0.5f) * static_cast<float>(m_height)};
        farthest = std::max(farthest, q.w);
    }
    const int n = convex_hull(points, 8, hull);
    if (n < 3) return;
    float lo_x = hull[0].x, hi_x = hull[0].x, lo_y = hull[0].y, hi_y = hull[0].y;
    for (int i = 1; i < n; ++i) {
        lo_x = std::min(lo_x, hull[i].x);
        hi_x = std::max(hi_x, hull[i].x);
        lo_y = std::min(lo_y, hull[i].y);
        hi_y = std::max(hi_y, hull[i].y);
    }
    int x0, x1, y0, y1;
    cells_under(lo_x, hi_x, m_width, x0, x1);
    cells_under(lo_y, hi_y, m_height, y0, y1);
    if (x0 >= x1 || y0 >= y1) return;
    // A cell is covered when its four corners are inside the outline (which is convex).
    const int cw = x1 - x0 + 1;
    m_in.assign(static_cast<size_t>(cw * (y1 - y0 + 1)), 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Point p{static_cast<float>(x), static_cast<float>(y)};
            for (int e = 0; e < n; ++e)
                if (cross(hull[e], hull[e + 1], p) < 0) {
                    m_in[static_cast<size_t>((y - y0) * cw + (x - x0))] = 0;
                    break;
                }
        }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t c = static_cast<size_t>((y - y0) * cw + (x - x0));
            if (m_in[c] && m_in[c + 1] && m_in[c + static_cast<size_t>(cw)] &&
                m_in[c + static_cast<size_t>(cw) + 1]) {
                float& d = m_depth[static_cast<size_t>(y * m_width + x)];
                d = std::min(d, farthest);
            }
        }
}

bool OcclusionBuffer::hidden(const Vec3& center, float radius) const {
    if (m_depth.empty()) return false;
    const glm::vec4 c = m_view_projection * glm::vec4(center, 1);
    // The distance along the view grows by this much per metre.
    const float rate =
        glm::length(Vec3(m_view_projection[0][3], m_view_projection[1][3], m_view_projection[2][3]));
    const float nearest = c.w - radius * rate;
    if (nearest <= kNearest) return false;
    // The outline of the cube around the sphere.
    float lo_x = 1e30f, hi_x = -1e30f, lo_y = 1e30f, hi_y = -1e30f;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner(i & 1 ? radius : -radius, i & 2 ? radius : -radius, i & 4 ? radius : -radius);
        const glm::vec4 q = c + m_view_projection * glm::vec4(corner, 0);
        if (q.w <= kNearest) return false;
        const float x = (q.x / q.w * 0.5f + 0.5f) * static_cast<float>(m_width);
        const float y = (q.y / q.w * 0.5f + 0.5f) * static_cast<float>(m_height);
        lo_x = std::min(lo_x, x);
        hi_x = std::max(hi_x, x);
        lo_y = std::min(lo_y, y);
        hi_y = std::max(hi_y, y);
    }
    int x0, x1, y0, y1;
    cells_under(lo_x, hi_x, m_width, x0, x1);
    cells_under(lo_y, hi_y, m_height, y0, y1);
    if (x0 >= x1 || y0 >= y1) return false;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (m_depth[static_cast<size_t>(y * m_width + x)] >= nearest) return false;
    return true;
}

}  // namespace citybus
