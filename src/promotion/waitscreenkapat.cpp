/*
 * Counts the real seconds in which no advert is showing and switches its own object off at the
 * limit.
 */
#include "promotion/waitscreenkapat.h"

#include "platform/kits/ads/ads_service.h"

namespace citybus {

CITYBUS_COMPONENT(waitscreenkapat);

void waitscreenkapat::describe(Describe<waitscreenkapat>& d) {
    d.field("sure", &waitscreenkapat::sure).field("bos", &waitscreenkapat::bos);
}

void waitscreenkapat::Update() {
    auto* network = engine().find_system<ads::AdsService>();
    if (network && network->showing()) {
        // The idle time must be unbroken: with `sure` at 3, an advert after 2 seconds restarts the
        // full 3.
        bos = 0;
        return;
    }
    bos += engine().time().unscaled_delta_time;
    if (bos >= sure) object().set_active(false);
}

}  // namespace citybus
