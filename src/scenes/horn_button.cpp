#include "scenes/horn_button.h"

#include "bus/horn.h"

namespace citybus {

CITYBUS_COMPONENT(HornButton);

void HornButton::describe(Describe<HornButton>& d) {
    d.field("target", &HornButton::target)
        .op("press", &HornButton::press)
        .op("release", &HornButton::release);
}

void HornButton::press() {
    horn* h = target.get();
    if (!h) return;
    h->set_enabled(true);
    h->hornplay();
}

void HornButton::release() {
    if (horn* h = target.get()) h->hornstop();
}

// A panel hidden under a held finger (or key) lets go of the horn.
void HornButton::OnDisable() { release(); }

}  // namespace citybus
