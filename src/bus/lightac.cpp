/*
 * Compares the light's intensity with a threshold on each fixed step and switches the listed
 * objects only when the answer changes.
 */
#include "bus/lightac.h"

namespace citybus {

CITYBUS_COMPONENT(lightac);

void lightac::describe(Describe<lightac>& d) {
    d.field("getlight", &lightac::getlight)
        .field("LightTex", &lightac::LightTex)
        .field("lightactive", &lightac::lightactive);
}

void lightac::Start() {
    getlight = get_component<Light>();
    if (!getlight) log_line("lightac: no light on '" + object().name() + "'");
}

void lightac::FixedUpdate() {
    Light* l = getlight.get();
    if (!l) return;
    bool lit = l->intensity >= kLit;
    // The objects' state in the scene must match lightactive, as nothing is switched while the two
    // agree.
    if (lit == lightactive) return;
    for (const Ref<SceneObject>& o : LightTex)
        if (o) o->set_active(lit);
    lightactive = lit;
}

}  // namespace citybus
