/*
 * Passes a click on the strip to the ads service, and does nothing once the banner's state is
 * gone.
 */
#include "platform/kits/ads/ad_banner.h"

#include "platform/kits/ads/ads_service.h"

namespace citybus {

CITYBUS_COMPONENT(AdBanner);

void AdBanner::describe(Describe<AdBanner>& d) {
    d.field("unitId", &AdBanner::unitId).field("title", &AdBanner::title).op("click", &AdBanner::click);
}

void AdBanner::click() {
    if (auto state = banner.lock()) ads::AdsService::get().banner_clicked(*state);
}

}  // namespace citybus
