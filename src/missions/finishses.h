#pragma once
#include "platform/audio/audio_source.h"
#include "platform/engine.h"

namespace citybus {

// Mutes the radio while the result panel is open.
class finishses : public Behaviour<finishses> {
public:
    Ref<AudioSource> RadioSes;

    static void describe(Describe<finishses>& d);
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace citybus
