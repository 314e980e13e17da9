#pragma once
#include "platform/engine.h"

namespace citybus {

class BannerViewController;
class InterstitialAdController;
class RewardedAdController;

// The scene's advert facade for panels and buttons. It keeps interstitials at least 30 s apart.
class ReklamControl : public Behaviour<ReklamControl> {
public:
    Ref<BannerViewController> bannercode;
    Ref<InterstitialAdController> geciscode;
    Ref<RewardedAdController> videocode;
    float gecissure = 0;  // seconds before another interstitial may be asked for; 0: the gate is open

    static constexpr float kGecisAralik = 30;

    static void describe(Describe<ReklamControl>& d);
    void Start() override;
    void FixedUpdate() override;

    void gecisac();
    void videoac();
    void fuelvideoac();
    void skipadtrue();
    void skipadfalse();
    void bannerac();
    void bannerkapat();
};

}  // namespace citybus
