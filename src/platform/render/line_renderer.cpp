/*
 * Stores the points of a line and answers where each lies in the world and how wide the line is
 * along its length. Single-point access is checked against the current count, so the count must be
 * set before points are written one by one.
 */
#include "platform/render/line_renderer.h"

#include "platform/log.h"

namespace citybus {

CITYBUS_COMPONENT(LineRenderer);

void LineRenderer::describe(Describe<LineRenderer>& d) {
    d.field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("widthMultiplier", &LineRenderer::widthMultiplier)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("color", &LineRenderer::color)
        .field("material", &LineRenderer::material)
        .field("positions", &LineRenderer::m_positions);
}

void LineRenderer::set_position_count(int count) {
    if (count < 0) {
        log_line("LineRenderer on '" + object().name() + "': point count " + std::to_string(count) +
                 " taken as 0");
        // Cast to size_t, a negative count would become an enormous size.
        count = 0;
    }
    m_positions.resize(static_cast<size_t>(count), Vec3(0));
}

void LineRenderer::set_position(int index, const Vec3& point) {
    if (index < 0 || index >= position_count()) {
        log_line("LineRenderer on '" + object().name() + "': no point " + std::to_string(index) + " of " +
                 std::to_string(position_count()));
        return;
    }
    m_positions[static_cast<size_t>(index)] = point;
}

Vec3 LineRenderer::get_position(int index) const {
    if (index < 0 || index >= position_count()) {
        log_line("LineRenderer on '" + object().name() + "': no point " + std::to_string(index) + " of " +
                 std::to_string(position_count()));
        return Vec3(0);
    }
    return m_positions[static_cast<size_t>(index)];
}

void LineRenderer::set_positions(const std::vector<Vec3>& points) { m_positions = points; }

Vec3 LineRenderer::world_position(int index) const {
    Vec3 p = get_position(index);
    // A bad index yields the origin from get_position(), which in the object's own frame then
    // becomes the object's position.
    return useWorldSpace ? p : object().transform_point(p);
}

float LineRenderer::width_at(float t) const {
    t = clamp01(t);
    // Widths 2 to 4 with a multiplier of 0.5 give (2 + 2 * 0.25) * 0.5 = 1.25 at t 0.25.
    return (startWidth + (endWidth - startWidth) * t) * widthMultiplier;
}

}  // namespace citybus
