#pragma once
#include <vector>

#include "platform/engine.h"
#include "platform/render/light.h"

namespace citybus {

// The headlight's glow: the lamp faces and the light on the road show while the light is lit.
class lightac : public Behaviour<lightac> {
public:
    Ref<Light> getlight;
    std::vector<Ref<SceneObject>> LightTex;
    bool lightactive = false;

    static constexpr float kLit = 0.3f;  // intensity from which a fading headlight counts as lit

    static void describe(Describe<lightac>& d);
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace citybus
