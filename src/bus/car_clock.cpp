/*
 * Mirrors two tagged labels into the cab by copying their text on every fixed step. Start looks up
 * only the sources; the two cab labels must be wired through the described fields.
 */
#include "bus/car_clock.h"

namespace citybus {

CITYBUS_COMPONENT(CarClock);

void CarClock::describe(Describe<CarClock>& d) {
    d.field("clocktext", &CarClock::clocktext)
        .field("disttext", &CarClock::disttext)
        .field("clocktexincar", &CarClock::clocktexincar)
        .field("disttextincar", &CarClock::disttextincar);
}

void CarClock::Start() {
    clocktext = engine().find_with_tag("clocktex");
    disttext = engine().find_with_tag("disttex");
    if (!clocktext)
        log_line("CarClock: no clock label tagged \"clocktex\"; the dashboard clock stays as it is");
    if (!disttext)
        log_line("CarClock: no distance label tagged \"disttex\"; the dashboard distance stays as it is");
}

// Leaves the target's text untouched if either reference is empty or the source object carries no
// Text.
void CarClock::copy(const Ref<SceneObject>& from, const Ref<Text>& to) {
    SceneObject* o = from.get();
    Text* out = to.get();
    if (!o || !out) return;
    if (const Text* in = o->get_component<Text>()) out->text = in->text;
}

void CarClock::FixedUpdate() {
    copy(clocktext, clocktexincar);
    copy(disttext, disttextincar);
}

}  // namespace citybus
