#pragma once
// The maker's three advert units, settings of the build (CMake's CITYBUS_AD_UNIT_BANNER,
// _INTERSTITIAL and _REWARDED, which default to these); the scenes hand them to the slots.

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
