#pragma once
// A triangle mesh built in code (the roads): vertices in the object's own frame, three indices per
// triangle, and optionally one colour per vertex. Shared between the renderers that show it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"

namespace citybus {

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle; drawn from both sides, so winding does not matter
    std::vector<Color> colors;      // empty, or one per vertex

    // Whether the renderer can draw it; if not, `problem` (when given) says why.
    bool valid(std::string* problem = nullptr) const;
};

}  // namespace citybus
