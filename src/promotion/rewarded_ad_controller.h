#pragma once
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/kits/ads/ads.h"

namespace citybus {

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
    // The live fuel panel (a fuelcanvas), looked up by its type name when a fuel reward is granted.
    Ref<Component> fuelcode;
    std::shared_ptr<ads::RewardedAd> rewardedAd;  // the SDK's advert; none until loaded

    static constexpr const char* kFuelPanelType = "fuelcanvas";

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
