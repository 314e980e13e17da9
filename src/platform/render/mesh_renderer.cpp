/*
 * Describes the renderer's fields and works out its colour from the named material, which is
 * looked up again on each call.
 */
#include "platform/render/mesh_renderer.h"

namespace citybus {

CITYBUS_COMPONENT(MeshRenderer);

void MeshRenderer::describe(Describe<MeshRenderer>& d) {
    d.field("shape", &MeshRenderer::shape)
        .field("color", &MeshRenderer::color)
        .field("material", &MeshRenderer::material)
        .field("size", &MeshRenderer::size)
        .field("center", &MeshRenderer::center);
}

std::shared_ptr<Material> MeshRenderer::shared_material() const {
    return material.empty() ? nullptr : Material::find(material);
}

Color MeshRenderer::drawn_color() const {
    auto m = shared_material();
    if (!m) return color;
    // Channels multiply, alpha included: 0.5 here and 0.5 in the material give 0.25, while a white
    // material changes nothing.
    return {color.r * m->color.r, color.g * m->color.g, color.b * m->color.b, color.a * m->color.a};
}

}  // namespace citybus
