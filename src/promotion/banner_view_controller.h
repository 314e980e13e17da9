#pragma once
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/kits/ads/ads.h"

namespace citybus {

// The banner slot: a standard banner at the top of the screen while the scene wants one.
class BannerViewController : public Behaviour<BannerViewController> {
public:
    Ref<SceneObject> AdLoadedStatus;              // on while a banner is loaded
    std::string adUnitId;                         // the advertising account's banner unit
    std::shared_ptr<ads::BannerView> bannerView;  // the SDK's view; none until created

    static void describe(Describe<BannerViewController>& d);

    void LoadAd();
    void CreateBannerView();
    void ShowAd();
    void DestroyAd();
};

}  // namespace citybus
