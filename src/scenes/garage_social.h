#pragma once
// The garage's adverts and promotion, on a canvas of its own along the screen's edges (the level
// list keeps the middle): the social side panel on the right, the more-games and rate-us prompts and
// a rewarded advert for money on the left.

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
};

GarageSocial build_garage_social();

}  // namespace citybus
