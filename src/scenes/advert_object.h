#pragma once
// What every scene carries for the adverts: the template of the run's advert object (the banner,
// interstitial and rewarded slots with their wait screens and status marks), the reklamcek that
// makes that object the first time a scene starts, and the scene's own ReklamControl.

#include "promotion/reklam_control.h"
#include "promotion/reklamcek.h"

namespace citybus {

struct SceneAdverts {
    Ref<ReklamControl> control;
    Ref<reklamcek> maker;
    Ref<SceneObject> advert_template;
};

// What a plain rewarded advert pays into the wallet.
inline constexpr int kRewardedAdvertMoney = 1000;

// Builds them in the scene being built.
SceneAdverts build_scene_adverts();

}  // namespace citybus
