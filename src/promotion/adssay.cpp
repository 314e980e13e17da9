/*
 * Counts down on a text by having each step schedule the next by its name; the last one asks the
 * ReklamControl for the advert and deactivates the object. The names given to ScheduleCall are the
 * ops registered in describe().
 */
#include "promotion/adssay.h"

#include "promotion/reklam_control.h"

namespace citybus {

CITYBUS_COMPONENT(adssay);

void adssay::describe(Describe<adssay>& d) {
    d.field("reklamcode", &adssay::reklamcode)
        .field("saytex", &adssay::saytex)
        .op("say2", &adssay::say2)
        .op("say1", &adssay::say1)
        .op("say0", &adssay::say0);
}

void adssay::say(const char* count) {
    // Without a text the countdown still runs, unseen.
    if (Text* t = saytex.get()) t->text = count;
}

void adssay::OnEnable() {
    say("3");
    ScheduleCall("say2", 1);
}

void adssay::say2() {
    say("2");
    ScheduleCall("say1", 1);
}

void adssay::say1() {
    say("1");
    ScheduleCall("say0", 1);
}

void adssay::say0() {
    say("0");
    if (ReklamControl* control = reklamcode.get())
        control->gecisac();
    else
        log_line("adssay: no ReklamControl to ask for the advert");
    object().set_active(false);
}

}  // namespace citybus
