/*
 * Describes the fields of the world's look and finds the settings and sky material afresh on each
 * call, with nothing cached. Looking up the sky never creates a material, so an unknown name gives
 * null.
 */
#include "platform/render/render_settings.h"

namespace citybus {

CITYBUS_COMPONENT(RenderSettings);

void RenderSettings::describe(Describe<RenderSettings>& d) {
    d.field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogDensity", &RenderSettings::fogDensity)
        .field("ambientLight", &RenderSettings::ambientLight)
        .field("skybox", &RenderSettings::skybox)
        .field("customReflection", &RenderSettings::customReflection);
}

RenderSettings* RenderSettings::current() { return engine().find<RenderSettings>(); }

std::shared_ptr<Material> RenderSettings::skybox_material() const {
    return skybox.empty() ? nullptr : Material::find(skybox);
}

}  // namespace citybus
