#pragma once
#include "platform/audio/audio_source.h"
#include "platform/engine.h"

namespace citybus {

// The horn: it swells while the button is held and fades and stops on release. The fade switches
// the component off; whatever presses the horn switches it on again for the next ramp.
class horn : public Behaviour<horn> {
public:
    Ref<AudioSource> hornses;
    bool sesyuksel = false;

    static constexpr float kStartVolume = 0.1f;
    static constexpr float kRestVolume = 0.5f;  // where a faded horn stops and the next press begins
    static constexpr float kRise = 5;           // volume per second while held
    static constexpr float kFall = 3;           // per second after release

    static void describe(Describe<horn>& d);
    void Start() override;
    void FixedUpdate() override;

    void hornplay();
    void hornstop();
};

}  // namespace citybus
