/*
 * Counts game time in fixed steps; at zero the listed notices go off before their container.
 */
#include "hud/noticecode.h"

namespace citybus {

CITYBUS_COMPONENT(noticecode);

void noticecode::FixedUpdate() {
    count -= Time::delta_time();
    if (count > 0) return;
    count = 10;
    for (auto& g : noticegroups)
        if (g) g->set_active(false);
    object().set_active(false);
}

}  // namespace citybus
