/*
 * Counts down two independent timers in FixedUpdate, one for voice clips and one for animations; a
 * started animation runs a third timer that switches it off again.
 */
#include "missions/girlsitanim.h"

namespace citybus {

CITYBUS_COMPONENT(girlsitanim);

void girlsitanim::describe(Describe<girlsitanim>& d) {
    d.field("girlanimator", &girlsitanim::girlanimator)
        .field("animtimer", &girlsitanim::animtimer)
        .field("animsec", &girlsitanim::animsec)
        .field("animoynat", &girlsitanim::animoynat)
        .field("animoynattime", &girlsitanim::animoynattime)
        .field("sesler", &girlsitanim::sesler)
        .field("sescalici", &girlsitanim::sescalici)
        .field("sestime", &girlsitanim::sestime);
}

// Overwrites whatever values the fields held, so the first delays are fixed.
void girlsitanim::Start() {
    sestime = 10;
    animtimer = 10;
    animoynattime = 3;
}

void girlsitanim::set_anims(bool a1, bool a2, bool a3) {
    if (!girlanimator) return;
    girlanimator->set_bool("anim1", a1);
    girlanimator->set_bool("anim2", a2);
    girlanimator->set_bool("anim3", a3);
}

void girlsitanim::FixedUpdate() {
    float t = Time::delta_time();
    animtimer -= t;
    sestime -= t;
    if (sestime <= 0) {
        // Reset before the list is checked, so an empty list logs once per 30 s, not on every
        // step.
        sestime = 30;
        if (sesler.empty()) {
            log_line("girlsitanim: no voice clips");
        } else if (sescalici) {
            // Relies on range leaving out its upper bound: 4 clips must give 0 to 3.
            sescalici->clip = sesler[engine().random().range(0, static_cast<int>(sesler.size()))];
            sescalici->play();
        }
    }
    if (animtimer <= 0) {
        animsec = engine().random().range(0, 3);
        animoynat = true;
        // One flag is set and the others cleared: animsec 1 gives false, true, false.
        set_anims(animsec == 0, animsec == 1, animsec == 2);
        animtimer = 20;
    }
    if (animoynat) {
        animoynattime -= t;
        if (animoynattime <= 0) {
            set_anims(false, false, false);
            animoynat = false;
            animoynattime = 3;
        }
    }
}

}  // namespace citybus
