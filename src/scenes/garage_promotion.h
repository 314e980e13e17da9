#pragma once
// The garage's promotion panels on a canvas of their own: the banner of a promoted title below the
// level list, and the promotional video's full panel with its small loading box. All of them stay
// hidden until the promotion record asks for them, so without a record the garage is as it was.

#include "platform/engine.h"

namespace citybus {

class TxtAppUI;
class YouTubeStreamPlayer;

struct GaragePromotion {
    Ref<SceneObject> canvas;
    Ref<TxtAppUI> banner;
    Ref<YouTubeStreamPlayer> video;
};

GaragePromotion build_garage_promotion();

}  // namespace citybus
