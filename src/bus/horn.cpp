/*
 * Ramps the horn's volume on fixed steps: hornplay and hornstop only set the direction through
 * sesyuksel, and FixedUpdate does the rest.
 */
#include "bus/horn.h"

#include "platform/time.h"

namespace citybus {

CITYBUS_COMPONENT(horn);

void horn::describe(Describe<horn>& d) {
    d.field("hornses", &horn::hornses)
        .field("sesyuksel", &horn::sesyuksel)
        .op("hornplay", &horn::hornplay)
        .op("hornstop", &horn::hornstop);
}

void horn::Start() {
    if (hornses)
        hornses->volume = kStartVolume;
    else
        log_line("horn: no horn sound wired on '" + object().name() + "'");
}

void horn::hornplay() {
    if (hornses) hornses->play();
    sesyuksel = true;
}

void horn::hornstop() { sesyuksel = false; }

void horn::FixedUpdate() {
    AudioSource* s = hornses.get();
    if (!s) return;
    const float dt = Time::delta_time();
    if (sesyuksel) {
        if (s->volume < 1) s->volume += kRise * dt;
        return;
    }
    if (s->volume > kStartVolume) s->volume -= kFall * dt;
    // Also met on a first step without a press: the volume goes from 0.1 to 0.5 and the component
    // switches off. From full volume the fade takes about 0.17 s.
    if (s->volume <= kRestVolume) {
        s->stop();
        s->volume = kRestVolume;
        set_enabled(false);
    }
}

}  // namespace citybus
