/*
 * Counts say down by game time and changes station when it runs out; enabling the object again
 * restarts the full wait.
 */
#include "bus/radiobekle.h"

#include "platform/kits/radio/radio_player.h"
#include "platform/time.h"

namespace citybus {

CITYBUS_COMPONENT(radiobekle);

void radiobekle::describe(Describe<radiobekle>& d) {
    d.field("radiocode", &radiobekle::radiocode).field("say", &radiobekle::say);
}

void radiobekle::OnEnable() { say = kWait; }

void radiobekle::FixedUpdate() {
    say -= Time::delta_time();
    if (say > 0) return;
    if (RadioPlayer* radio = radiocode.get()) radio->nextStation();
    say = kWait;
}

}  // namespace citybus
