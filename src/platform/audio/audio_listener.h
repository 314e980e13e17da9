#pragma once
// The ears of the scene (normally on the camera) and the game's master volume. With no live listener
// nothing is heard; the promotional video mutes the game by disabling its listeners.

#include "platform/engine.h"

namespace citybus {

class AudioListener : public Behaviour<AudioListener> {
  public:
    static void describe(Describe<AudioListener>& d);

    // The global volume, 0 to 1, default 1. It belongs to the platform for the rest of the run and
    // survives scene loads: the sound switch of the settings sets it to 0 or 1.
    static float volume();
    // Clamped to 0..1; a value that is not a number is logged and ignored.
    static void set_volume(float v);
    // The first live listener, or null.
    static AudioListener* active();
};

}  // namespace citybus
