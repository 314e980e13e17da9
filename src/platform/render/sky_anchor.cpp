#include "platform/render/sky_anchor.h"

#include "platform/render/camera.h"
#include "platform/render/material.h"

namespace citybus {

CITYBUS_COMPONENT(SkyAnchor);

void SkyAnchor::describe(Describe<SkyAnchor>& d) { d.field("skyMaterial", &SkyAnchor::skyMaterial); }

void SkyAnchor::Update() {
    Camera* cam = Camera::main();
    if (!cam) return;
    float turn = 0;
    if (auto m = Material::find(skyMaterial)) turn = m->get_float("_Rotation", 0);
    // The sky shader turns the view direction by "_Rotation" degrees; what it draws at a sky direction
    // therefore stands that far the other way round in the world.
    object().set_pose(cam->object().position(), euler(0, turn, 0));
}

}  // namespace citybus
