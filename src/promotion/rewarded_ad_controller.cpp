/*
 * Loads a rewarded advert on demand, shows it as soon as it arrives and grants the reward once the
 * SDK reports it earned. LoadAd turns the wait screen on, and its callback leads through listen to
 * ShowAd, whose reward callback calls earned. skipad, fuelver and rewardkey are read in earned, so
 * their values at that moment decide the outcome, not those at loading. rewardedAd holds the
 * current advert and is null after DestroyAd.
 */
#include "promotion/rewarded_ad_controller.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "bus/fuelcanvas.h"

namespace citybus {

CITYBUS_COMPONENT(RewardedAdController);

namespace {

void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.get()) p->set_active(on);
}

}  // namespace

void RewardedAdController::describe(Describe<RewardedAdController>& d) {
    d.field("AdLoadedStatus", &RewardedAdController::AdLoadedStatus)
        .field("waitscreen", &RewardedAdController::waitscreen)
        .field("rewardkey", &RewardedAdController::rewardkey)
        .field("value", &RewardedAdController::value)
        .field("skipad", &RewardedAdController::skipad)
        .field("fuelver", &RewardedAdController::fuelver)
        .field("fuelcode", &RewardedAdController::fuelcode)
        .field("adUnitId", &RewardedAdController::adUnitId)
        .op("LoadAd", &RewardedAdController::LoadAd)
        .op("ShowAd", &RewardedAdController::ShowAd)
        .op("DestroyAd", &RewardedAdController::DestroyAd);
}

void RewardedAdController::Start() { show(waitscreen, false); }

void RewardedAdController::LoadAd() {
    show(waitscreen, true);
    if (rewardedAd) DestroyAd();
    // The callback holds a Ref because it may run after this component is gone; get then gives
    // null and the answer is dropped.
    Ref<RewardedAdController> self(this);
    ads::RewardedAd::load(adUnitId, ads::AdRequest{},
                          [self](std::shared_ptr<ads::RewardedAd> ad, const ads::AdError* error) {
                              RewardedAdController* slot = self.get();
                              if (!slot) return;
                              if (error || !ad) {
                                  log_line("Rewarded ad failed to load: " +
                                           (error ? error->describe() : std::string("no advert, no error")));
                                  show(slot->waitscreen, false);
                                  return;
                              }
                              // LoadAd can run again before the first load has answered, when
                              // there is nothing yet to destroy; the later answer then replaces
                              // the advert stored by the earlier one.
                              if (slot->rewardedAd) slot->rewardedAd->destroy();
                              slot->rewardedAd = ad;
                              // The handlers are attached before ShowAd, so the events of the
                              // showing reach the log.
                              slot->listen(*ad);
                              log_line("Rewarded ad loaded: " + ad->creative().title);
                              slot->ShowAd();
                          });
}

void RewardedAdController::listen(ads::RewardedAd& ad) {
    ads::AdEvents& e = ad.events;
    e.paid = [](const ads::AdValue& v) {
        log_line("Rewarded ad paid " + std::to_string(v.micros) + " " + v.currency + " micros");
    };
    e.impression = [] { log_line("Rewarded ad recorded an impression"); };
    e.clicked = [] { log_line("Rewarded ad was clicked"); };
    e.opened = [] { log_line("Rewarded ad full screen content opened"); };
    // Closing before the end earns nothing and leaves the wait screen to the scene.
    e.closed = [] { log_line("Rewarded ad full screen content closed"); };
    e.failed = [](const ads::AdError& error) {
        log_line("Rewarded ad failed to open full screen content: " + error.describe());
    };
}

void RewardedAdController::ShowAd() {
    if (rewardedAd && rewardedAd->can_show()) {
        Ref<RewardedAdController> self(this);
        rewardedAd->show([self](const ads::Reward& reward) {
            if (RewardedAdController* slot = self.get()) slot->earned(reward);
        });
        return;
    }
    log_line("Rewarded ad is not ready yet");
    // LoadAd turned the wait screen on; with no advert to show, no reward callback will come to
    // turn it off.
    show(waitscreen, false);
}

void RewardedAdController::earned(const ads::Reward& reward) {
    // One branch applies, in this order: skipad outranks fuelver, and fuelver outranks rewardkey.
    // A missing fuel panel does not fall back to the key.
    if (skipad) {
        log_line("skip");
    } else if (fuelver) {
        // Looked up at this moment because the advert object outlives scenes, while the panel
        // belongs to the current one.
        fuelcanvas* panel = engine().find<fuelcanvas>();
        fuelcode = panel;
        if (panel)
            panel->mazotverreklam();
        else
            log_line("Rewarded ad: no fuel panel in this scene, no fuel granted");
    } else if (rewardkey.empty()) {
        log_line("Rewarded ad: no reward key set, nothing credited");
    } else {
        SaveStore& save = engine().save();
        // The credit is the field value; the amount reported by the SDK goes only to the log. The
        // sum is made in long long and clamped: 2147483000 plus 1000 is stored as 2147483647.
        const long long sum = static_cast<long long>(save.get_int(rewardkey)) + value;
        save.set_int(rewardkey, static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
        std::ostringstream line;
        line << "Rewarded ad granted a reward: " << reward.amount << " " << reward.type;
        log_line(line.str());
    }
    show(waitscreen, false);
}

void RewardedAdController::DestroyAd() {
    if (rewardedAd) {
        rewardedAd->destroy();
        rewardedAd.reset();
    }
    // Done even when no advert is held, so the status ends off either way.
    show(AdLoadedStatus, false);
}

}  // namespace citybus
