/*
 * Loads an interstitial ahead of time and shows it when asked. Start begins the first load; the
 * answer arrives in a callback that stores the advert and attaches the logging handlers.
 * gecisgoster leads to ShowAd, which shows a stored advert if the SDK says it can and then
 * schedules LoadAd for the next one. interstitialAd is the state they share: null means that
 * nothing has loaded yet or that DestroyAd has released it.
 */
#include "promotion/interstitial_ad_controller.h"

namespace citybus {

CITYBUS_COMPONENT(InterstitialAdController);

namespace {
void show(const Ref<SceneObject>& o, bool on) {
    // A reference with no object behind it is skipped, so waitscreen is optional.
    if (SceneObject* p = o.get()) p->set_active(on);
}
}  // namespace

void InterstitialAdController::describe(Describe<InterstitialAdController>& d) {
    d.field("waitscreen", &InterstitialAdController::waitscreen)
        .field("adUnitId", &InterstitialAdController::adUnitId)
        .op("gecisgoster", &InterstitialAdController::gecisgoster)
        .op("LoadAd", &InterstitialAdController::LoadAd)
        .op("ShowAd", &InterstitialAdController::ShowAd)
        .op("DestroyAd", &InterstitialAdController::DestroyAd);
}

void InterstitialAdController::Start() {
    show(waitscreen, false);
    LoadAd();
}

void InterstitialAdController::LoadAd() {
    DestroyAd();
    // The answer may come after this component is gone; the Ref then yields null and the callback
    // leaves without touching it.
    Ref<InterstitialAdController> self(this);
    ads::InterstitialAd::load(
        adUnitId, ads::AdRequest{},
        [self](std::shared_ptr<ads::InterstitialAd> ad, const ads::AdError* error) {
            InterstitialAdController* slot = self.get();
            if (!slot) return;
            if (error || !ad) {
                log_line("Interstitial ad failed to load: " +
                         (error ? error->describe() : std::string("no advert, no error")));
                show(slot->waitscreen, false);
                return;
            }
            // An older load may answer after a newer one: keep the latest.
            if (slot->interstitialAd) slot->interstitialAd->destroy();
            slot->interstitialAd = ad;
            slot->listen(*ad);
            log_line("Interstitial ad loaded: " + ad->creative().title);
        });
}

void InterstitialAdController::listen(ads::InterstitialAd& ad) {
    ads::AdEvents& e = ad.events;
    e.paid = [](const ads::AdValue& v) {
        log_line("Interstitial ad paid " + std::to_string(v.micros) + " " + v.currency + " micros");
    };
    e.impression = [] { log_line("Interstitial ad recorded an impression"); };
    e.clicked = [] { log_line("Interstitial ad was clicked"); };
    e.opened = [] { log_line("Interstitial ad full screen content opened"); };
    e.closed = [] { log_line("Interstitial ad full screen content closed"); };
    // This reports an advert that loaded but could not open; a failed load is reported in LoadAd's
    // callback.
    e.failed = [](const ads::AdError& error) {
        log_line("Interstitial ad failed to open full screen content: " + error.describe());
    };
}

void InterstitialAdController::gecisgoster() {
    if (!interstitialAd) LoadAd();  // answers later: this show finds nothing ready
    ShowAd();
}

// The wait screen goes off before the advert opens. The reload is delayed because LoadAd first
// destroys the held advert, which is the one just put on screen. ScheduleCall takes the method by
// name, so keep that string equal to the op name in describe.
void InterstitialAdController::ShowAd() {
    show(waitscreen, true);
    if (interstitialAd && interstitialAd->can_show()) {
        show(waitscreen, false);
        interstitialAd->show();
        // Drops the advert just shown and loads the next.
        ScheduleCall("LoadAd", 1);
        return;
    }
    log_line("Interstitial ad is not ready yet");
}

void InterstitialAdController::DestroyAd() {
    if (!interstitialAd) return;
    interstitialAd->destroy();
    interstitialAd.reset();
}

}  // namespace citybus
