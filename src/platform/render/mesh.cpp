/*
 * Checks a mesh's arrays against each other and reports the first mismatch. An empty mesh passes,
 * and `problem` is left untouched on success.
 */
#include "platform/render/mesh.h"

namespace citybus {

bool Mesh::valid(std::string* problem) const {
    auto fail = [&](std::string why) {
        if (problem) *problem = std::move(why);
        return false;
    };
    if (indices.size() % 3 != 0)
        return fail(std::to_string(indices.size()) + " indices is not whole triangles");
    // Indices count from zero: with 4 vertices, 3 is the last accepted and 4 fails.
    for (uint32_t i : indices)
        if (i >= vertices.size())
            return fail("index " + std::to_string(i) + " past the " + std::to_string(vertices.size()) +
                        " vertices");
    if (!colors.empty() && colors.size() != vertices.size())
        return fail(std::to_string(colors.size()) + " colours for " + std::to_string(vertices.size()) +
                    " vertices");
    return true;
}

}  // namespace citybus
