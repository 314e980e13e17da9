#pragma once
// A roof the driving camera looks through: while the line from the camera to the top of the player's
// bus passes through it, the roof is not drawn, so the camera shows the bus it follows (the canopy
// over a fuel station's pumps).

#include <vector>

#include "platform/engine.h"
#include "platform/render/mesh_renderer.h"

namespace citybus {

class SeeThroughRoof : public Behaviour<SeeThroughRoof> {
public:
    std::vector<Ref<MeshRenderer>> renderers;  // what is left undrawn
    Vec3 halfsize{1, 1, 1};                    // the roof's box about its object, in its own frame
    float bustop = 3.2f;                       // metres above the bus's origin the camera must see

    static void describe(Describe<SeeThroughRoof>& d);
    void Update() override;
    // Whether the line from `from` to `to` (world) crosses the roof's box.
    bool blocks(const Vec3& from, const Vec3& to) const;
};

}  // namespace citybus
