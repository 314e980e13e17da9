/*
 * Opens the network's settings and its counters to scripts by name; there is no other logic here.
 */
#include "platform/kits/ads/ad_network.h"

namespace citybus {

CITYBUS_COMPONENT(AdNetwork);

void AdNetwork::describe(Describe<AdNetwork>& d) {
    // Scripts find a field by its string, so changing one breaks them, while renaming the C++
    // member alone does not.
    d.field("fill", &AdNetwork::fill)
        .field("loadFrames", &AdNetwork::loadFrames)
        .field("interstitialSeconds", &AdNetwork::interstitialSeconds)
        .field("rewardedSeconds", &AdNetwork::rewardedSeconds)
        .field("expirySeconds", &AdNetwork::expirySeconds)
        .field("rewardAmount", &AdNetwork::rewardAmount)
        .field("rewardType", &AdNetwork::rewardType)
        .field("personalised", &AdNetwork::personalised)
        .field("requests", &AdNetwork::requests)
        .field("impressions", &AdNetwork::impressions)
        .field("rewards", &AdNetwork::rewards);
}

}  // namespace citybus
