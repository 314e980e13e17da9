#pragma once
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/kits/ads/ads.h"

namespace citybus {

class fuelcanvas;

// The rewarded slot: loads a fresh advert per request, shows it at once, and grants the reward the
// scene asked for: nothing (skip), half a tank of fuel, or `value` added to the saved `rewardkey`.
class RewardedAdController : public Behaviour<RewardedAdController> {
public:
    Ref<SceneObject> AdLoadedStatus;
    Ref<SceneObject> waitscreen;
    std::string rewardkey;
    int value = 0;
    bool skipad = false;
    bool fuelver = false;
    Ref<fuelcanvas> fuelcode;  // the live empty-tank panel, looked up when a fuel reward is granted
    std::string adUnitId;      // the advertising account's rewarded unit
    std::shared_ptr<ads::RewardedAd> rewardedAd;  // the SDK's advert; none until loaded

    static void describe(Describe<RewardedAdController>& d);
    void Start() override;

    void LoadAd();
    void ShowAd();
    void DestroyAd();

private:
    void listen(ads::RewardedAd& ad);
    void earned(const ads::Reward& reward);
};

}  // namespace citybus
