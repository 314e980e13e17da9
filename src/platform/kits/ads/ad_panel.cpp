/*
 * Hands the panel's operations on to the ads service, which applies them to the full-screen advert
 * it is showing; the panel itself keeps no link to that advert.
 */
#include "platform/kits/ads/ad_panel.h"

#include "platform/kits/ads/ads_service.h"

namespace citybus {

CITYBUS_COMPONENT(AdPanel);

void AdPanel::describe(Describe<AdPanel>& d) {
    d.field("format", &AdPanel::format)
        .field("title", &AdPanel::title)
        .op("close", &AdPanel::close)
        .op("click", &AdPanel::click)
        .op("finish", &AdPanel::finish);
}

void AdPanel::close() { ads::AdsService::get().close_showing(); }
void AdPanel::click() { ads::AdsService::get().click_showing(); }
void AdPanel::finish() { ads::AdsService::get().finish_showing(); }

}  // namespace citybus
