/*
 * Registers the blur component and tells whether any ScreenBlur is live, stopping at the first one
 * found.
 */
#include "platform/kits/blur/screen_blur.h"

namespace citybus {

CITYBUS_COMPONENT(ScreenBlur);

void ScreenBlur::describe(Describe<ScreenBlur>& d) { d.field("radius", &ScreenBlur::radius); }

bool ScreenBlur::any_live() {
    for (Component* c : engine().components_of(static_type()))
        if (c && c->live()) return true;
    return false;
}

}  // namespace citybus
