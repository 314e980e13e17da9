#pragma once
#include <string>

#include "platform/engine.h"

namespace citybus {

// How the local advert network answers, on its own object that outlives scene loads. Tests and
// scripts set it: `fill` "no fill" or "network error" makes every load asked from then on fail so,
// "fill" serves adverts again.
class AdNetwork : public Behaviour<AdNetwork> {
public:
    std::string fill = "fill";
    int loadFrames = 3;  // frames from a load to its answer
    float interstitialSeconds = 5;
    float rewardedSeconds = 10;
    float expirySeconds = 3600;  // a loaded advert not shown by then can no longer be shown
    float rewardAmount = 10;     // what every rewarded unit pays
    std::string rewardType = "coins";
    bool personalised = false;  // no consent asked: non-personalised adverts
    // Counted by the network.
    int requests = 0;
    int impressions = 0;
    int rewards = 0;

    static void describe(Describe<AdNetwork>& d);
};

}  // namespace citybus
