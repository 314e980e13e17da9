#pragma once
// The maker's three advert units, fixed when the game is built. A build for another advertising
// account passes its own: -DCITYBUS_AD_UNIT_BANNER="ca-app-pub-.../..." (and _INTERSTITIAL, _REWARDED).

#ifndef CITYBUS_AD_UNIT_BANNER
#define CITYBUS_AD_UNIT_BANNER "ca-app-pub-4865011729430716/2184307651"
#endif
#ifndef CITYBUS_AD_UNIT_INTERSTITIAL
#define CITYBUS_AD_UNIT_INTERSTITIAL "ca-app-pub-4865011729430716/7302918465"
#endif
#ifndef CITYBUS_AD_UNIT_REWARDED
#define CITYBUS_AD_UNIT_REWARDED "ca-app-pub-4865011729430716/5519046273"
#endif

namespace citybus::adunits {

inline constexpr const char* banner = CITYBUS_AD_UNIT_BANNER;
inline constexpr const char* interstitial = CITYBUS_AD_UNIT_INTERSTITIAL;
inline constexpr const char* rewarded = CITYBUS_AD_UNIT_REWARDED;

}  // namespace citybus::adunits
