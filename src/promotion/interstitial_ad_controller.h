#pragma once
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/kits/ads/ads.h"

namespace citybus {

// The interstitial slot: keeps one advert loaded and shows it on request, then loads the next.
class InterstitialAdController : public Behaviour<InterstitialAdController> {
public:
    Ref<SceneObject> waitscreen;
    std::string adUnitId;                                 // the advertising account's interstitial unit
    std::shared_ptr<ads::InterstitialAd> interstitialAd;  // the SDK's advert; none until loaded

    static void describe(Describe<InterstitialAdController>& d);
    void Start() override;

    void gecisgoster();
    void LoadAd();
    void ShowAd();
    void DestroyAd();

private:
    void listen(ads::InterstitialAd& ad);
};

}  // namespace citybus
