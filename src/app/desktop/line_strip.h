#pragma once
// A line renderer's points as a flat ribbon of triangles turned towards the viewer, its width running
// from the start width to the end width along its length. Built on the CPU every frame (route lines
// change as the bus moves) into buffers the renderer keeps, so no frame allocates once they have
// grown.

#include <vector>

#include "app/desktop/geometry.h"
#include "platform/render/line_renderer.h"

namespace citybus {

struct LineView {
    Vec3 eye{0, 0, 0};          // the camera's position
    Vec3 forward{0, 0, 1};      // the camera's view direction
    bool orthographic = false;  // then the ribbon faces against `forward` everywhere
    float max_width = 0;        // world units; 0 draws every line as wide as it is
};

// Appends the ribbon of `line` in `color` (fewer than two points add nothing).
void append_line_strip(const LineRenderer& line, const Color& color, const LineView& view,
                       std::vector<GeometryVertex>& vertices, std::vector<uint32_t>& indices);

}  // namespace citybus
