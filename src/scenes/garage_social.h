#pragma once
// The garage's adverts and promotion, on a canvas of its own: the social panel on the right (the
// garage shows it with the level list), the more-games and rate-us prompts beside the side panel and
// a rewarded advert for money in the side panel's gap.

#include "platform/ui/ui.h"
#include "promotion/moregamespref.h"
#include "promotion/r_manager.h"
#include "promotion/yanpanelparaver.h"
#include "scenes/advert_object.h"

namespace citybus {

struct GarageSocial {
    SceneAdverts adverts;
    Ref<SceneObject> canvas;
    Ref<yanpanelparaver> social;
    Ref<moregamespref> prompts;
    Ref<RManager> review;
    Ref<Button> rewardedmoney;
    Ref<SceneObject> socialpanel;
};

GarageSocial build_garage_social();

}  // namespace citybus
