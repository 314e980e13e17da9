#include "scenes/horn_button.h"

#include "bus/horn.h"
#include "platform/input/input.h"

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

// A panel hidden under a held finger lets go of the horn.
void HornButton::OnDisable() {
    m_key = false;
    release();
}

void HornButton::Update() {
    const Input& in = input();
    if (in.key_pressed(Key::H)) {
        m_key = true;
        press();
    }
    if (m_key && !in.key(Key::H)) {
        m_key = false;
        release();
    }
}

}  // namespace citybus
