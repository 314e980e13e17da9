/*
 * Widens the projected light pattern when the light's intensity reaches the threshold and restores
 * it below that, touching the projector only on a change.
 */
#include "bus/lightuzun.h"

namespace citybus {

CITYBUS_COMPONENT(lightuzun);

void lightuzun::describe(Describe<lightuzun>& d) {
    d.field("getlight", &lightuzun::getlight)
        .field("lightprojector", &lightuzun::lightprojector)
        .hidden("startfloat", &lightuzun::startfloat)
        .field("lightactive", &lightuzun::lightactive);
}

void lightuzun::Start() {
    getlight = get_component<Light>();
    if (!getlight) log_line("lightuzun: no light on '" + object().name() + "'");
    if (lightprojector)
        startfloat = lightprojector->aspectRatio;
    else
        log_line("lightuzun: no light pattern wired on '" + object().name() + "'");
}

void lightuzun::FixedUpdate() {
    Light* l = getlight.get();
    Projector* p = lightprojector.get();
    if (!l || !p) return;
    bool lit = l->intensity >= kLit;
    if (lit == lightactive) return;
    // Both values come from the ratio saved in Start, so repeated switching cannot add up: 1
    // becomes 1.5 and then 1 again.
    p->aspectRatio = lit ? startfloat + kWider : startfloat;
    lightactive = lit;
}

}  // namespace citybus
