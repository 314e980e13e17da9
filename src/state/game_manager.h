#pragma once
#include "bus/cruisecontrol.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"

namespace citybus {

// The driving scene's shared references for the stop and the destination: the driving panel, the
// cruise control whose gas pedal they release, and the two stop sounds.
class GameManager : public Behaviour<GameManager> {
public:
    Ref<SceneObject> drivecanvas;
    Ref<cruisecontrol> cruisecode;
    Ref<AudioSource> molases;
    Ref<AudioSource> otobusbildirses;

    static void describe(Describe<GameManager>& d);
};

}  // namespace citybus
