/*
 * Copies the colour of one named material to another, once in Start and, if the active scene was
 * named Garage then, again on each fixed step.
 */
#include "garage/spoilercolors.h"

#include "platform/render/material.h"
#include "platform/scene_manager.h"

namespace citybus {

CITYBUS_COMPONENT(spoilercolors);

void spoilercolors::describe(Describe<spoilercolors>& d) {
    d.field("TargetMaterial", &spoilercolors::TargetMaterial)
        .field("SelectMaterial", &spoilercolors::SelectMaterial)
        .hidden("activescenename", &spoilercolors::activescenename);
}

void spoilercolors::Start() {
    copy_colour();
    activescenename = engine().scenes().active_scene_name();
}

void spoilercolors::FixedUpdate() {
    if (activescenename == "Garage") copy_colour();
}

void spoilercolors::copy_colour() {
    auto from = Material::find(TargetMaterial);
    auto to = Material::find(SelectMaterial);
    // If either name finds no material, nothing is copied and the target keeps its colour.
    if (from && to) to->color = from->color;
}

}  // namespace citybus
