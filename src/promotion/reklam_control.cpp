/*
 * Forwards a scene's advert requests to the banner, interstitial and rewarded slots, which it
 * looks up in Start. Interstitial requests pass a countdown gate: gecisac closes it and
 * FixedUpdate runs it down. Rewarded requests set fuelver on the slot before loading, since that
 * flag later decides what the viewer earns. When a slot was not found, the request ends in a log
 * line or does nothing.
 */
#include "promotion/reklam_control.h"

#include "promotion/banner_view_controller.h"
#include "promotion/interstitial_ad_controller.h"
#include "promotion/rewarded_ad_controller.h"

namespace citybus {

CITYBUS_COMPONENT(ReklamControl);

void ReklamControl::describe(Describe<ReklamControl>& d) {
    d.field("bannercode", &ReklamControl::bannercode)
        .field("geciscode", &ReklamControl::geciscode)
        .field("videocode", &ReklamControl::videocode)
        .field("gecissure", &ReklamControl::gecissure)
        .op("gecisac", &ReklamControl::gecisac)
        .op("videoac", &ReklamControl::videoac)
        .op("fuelvideoac", &ReklamControl::fuelvideoac)
        .op("skipadtrue", &ReklamControl::skipadtrue)
        .op("skipadfalse", &ReklamControl::skipadfalse)
        .op("bannerac", &ReklamControl::bannerac)
        .op("bannerkapat", &ReklamControl::bannerkapat);
}

void ReklamControl::Start() {
    // The slots live on the advert object that the run's first scene made.
    Engine& e = engine();
    // reklamcek creates that object in its Awake, so the lookups wait until Start.
    bannercode = e.find<BannerViewController>();
    geciscode = e.find<InterstitialAdController>();
    videocode = e.find<RewardedAdController>();
    gecissure = 0;
}

void ReklamControl::FixedUpdate() {
    if (gecissure > 0) {
        // With a step of 0.02 s the 30 s gate takes about 1500 steps; the last one may overshoot,
        // so the value is set back to 0.
        gecissure -= Time::fixed_delta_time();
        if (gecissure <= 0) gecissure = 0;
    }
}

void ReklamControl::gecisac() {
    // A second request 12 s after the first finds about 18 left and is refused, without restarting
    // the wait.
    if (gecissure > 0) {
        log_line("süre bekleniyor");
        return;
    }
    if (InterstitialAdController* slot = geciscode.get())
        slot->gecisgoster();
    else
        log_line("ReklamControl: no interstitial slot");
    // Closed even when nothing could be shown.
    gecissure = kGecisAralik;
}

void ReklamControl::videoac() {
    RewardedAdController* slot = videocode.get();
    if (!slot) return log_line("ReklamControl: no rewarded slot");
    slot->fuelver = false;
    slot->LoadAd();
}

void ReklamControl::fuelvideoac() {
    RewardedAdController* slot = videocode.get();
    if (!slot) return log_line("ReklamControl: no rewarded slot");
    slot->fuelver = true;
    slot->LoadAd();
}

void ReklamControl::skipadtrue() {
    // While this is set, an earned reward is logged as skipped and grants nothing; the slot reads
    // the flag at that moment, not at loading.
    if (RewardedAdController* slot = videocode.get()) slot->skipad = true;
}

void ReklamControl::skipadfalse() {
    if (RewardedAdController* slot = videocode.get()) slot->skipad = false;
}

void ReklamControl::bannerac() {
    if (BannerViewController* slot = bannercode.get())
        slot->LoadAd();
    else
        log_line("ReklamControl: no banner slot");
}

void ReklamControl::bannerkapat() {
    if (BannerViewController* slot = bannercode.get()) slot->DestroyAd();
}

}  // namespace citybus
