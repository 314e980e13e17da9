#pragma once
// The look of a scene's world: fog, ambient light, the sky and the reflections. Each scene carries one
// on its environment object, so it goes with its scene and every load starts from the values its
// builder gave; the day cycle rewrites them as the hours pass. current() is the one the renderer uses.

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/render/material.h"

namespace citybus {

class RenderSettings : public Behaviour<RenderSettings> {
  public:
    bool fog = false;
    Color fogColor = Color::rgba255(128, 128, 128);
    float fogDensity = 0.01f;  // exponential fog, per metre
    Color ambientLight = Color::rgba255(54, 58, 66);
    std::string skybox;            // name of the sky Material ("" for a plain clear colour)
    std::string customReflection;  // name of the reflection cubemap ("" for none)

    static void describe(Describe<RenderSettings>& d);

    // The live settings of the loaded scenes (the first found), or null when no scene has any: the
    // renderer then draws with the defaults above.
    static RenderSettings* current();
    // The sky material named by `skybox`, or null.
    std::shared_ptr<Material> skybox_material() const;
};

}  // namespace citybus
