/*
 * Runs one banner through the ads SDK, from making the view to destroying it. LoadAd creates a
 * view when there is none, starts the load and asks for the view to be shown; the result comes
 * later through the event handlers, and a successful load turns AdLoadedStatus on. DestroyAd
 * releases the view and turns the status off, after which LoadAd starts over with a new view.
 */
#include "promotion/banner_view_controller.h"

namespace citybus {

CITYBUS_COMPONENT(BannerViewController);

void BannerViewController::describe(Describe<BannerViewController>& d) {
    d.field("AdLoadedStatus", &BannerViewController::AdLoadedStatus)
        .field("adUnitId", &BannerViewController::adUnitId)
        .op("LoadAd", &BannerViewController::LoadAd)
        .op("CreateBannerView", &BannerViewController::CreateBannerView)
        .op("ShowAd", &BannerViewController::ShowAd)
        .op("DestroyAd", &BannerViewController::DestroyAd);
}

void BannerViewController::LoadAd() {
    if (!bannerView) CreateBannerView();
    bannerView->load(ads::AdRequest{});
    ShowAd();
}

void BannerViewController::CreateBannerView() {
    if (bannerView) {
        bannerView->destroy();
        bannerView.reset();
    }
    bannerView = std::make_shared<ads::BannerView>(adUnitId, ads::AdSize::banner(), ads::AdPosition::Top);
    // The handlers may run after this component is gone, so they hold a Ref and test it instead of
    // capturing a bare this.
    Ref<BannerViewController> self(this);
    ads::AdEvents& e = bannerView->events();
    e.loaded = [self] {
        log_line("Banner view loaded an ad");
        if (BannerViewController* slot = self.get())
            if (SceneObject* status = slot->AdLoadedStatus.get()) status->set_active(true);
    };
    e.failed = [](const ads::AdError& error) {
        log_line("Banner view failed to load an ad: " + error.describe());
    };
    // The amount is in millionths of the currency unit: 1500000 USD micros is 1.5 USD.
    e.paid = [](const ads::AdValue& v) {
        log_line("Banner view paid " + std::to_string(v.micros) + " " + v.currency + " micros");
    };
    e.impression = [] { log_line("Banner view recorded an impression"); };
    e.clicked = [] { log_line("Banner view was clicked"); };
    e.opened = [] { log_line("Banner view full screen content opened"); };
    e.closed = [] { log_line("Banner view full screen content closed"); };
}

void BannerViewController::ShowAd() {
    if (bannerView) bannerView->show();
}

void BannerViewController::DestroyAd() {
    if (bannerView) {
        bannerView->destroy();
        bannerView.reset();
    }
    if (SceneObject* status = AdLoadedStatus.get()) status->set_active(false);
}

}  // namespace citybus
