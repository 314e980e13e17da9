#pragma once
// The driving scene's adverts: the advert object and ReklamControl, the countdown panel that the
// board switches on every 100 s, the rewarded advert in front of the result panel's double pay and
// on the empty-tank panel, an interstitial on "next job", and a banner while the game is paused.

#include "scenes/advert_object.h"
#include "scenes/gameplay_fuel.h"
#include "scenes/gameplay_ui.h"

namespace citybus {

SceneAdverts build_gameplay_ads(GamePlayUi& ui, GameplayFuel& fuel);

}  // namespace citybus
