#pragma once
// A coarse picture of how far away the nearest big solid boxes (a town's buildings) stand, drawn on the
// CPU for one camera, so that what hides wholly behind them is not sent to the GPU at all: a software
// renderer pays for every triangle it is handed, seen or not. It only ever errs towards drawing: a cell
// counts as covered only when a box covers all of it, and a box counts only as near as its farthest
// corner.

#include <vector>

#include "platform/math.h"

namespace citybus {

class OcclusionBuffer {
public:
    OcclusionBuffer(int width, int height);

    // Starts over for a perspective camera with this projection times view, where nothing is covered.
    void begin(const glm::mat4& view_projection);
    // A solid box: the unit cube centred on the origin, through `model`. Boxes reaching behind the
    // camera's eye plane are left out.
    void add_box(const glm::mat4& model);
    // Whether the whole sphere lies behind covered cells.
    bool hidden(const Vec3& center, float radius) const;

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width, m_height;
    glm::mat4 m_view_projection{1};
    std::vector<float> m_depth;       // per cell: the distance behind which everything is hidden
    std::vector<unsigned char> m_in;  // scratch: which cell corners lie inside a box's outline
};

}  // namespace citybus
