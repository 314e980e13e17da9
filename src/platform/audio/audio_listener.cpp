/*
 * Keeps the master volume outside the listener objects, so it doesn't depend on one existing, and
 * picks the active listener by scanning the engine's components.
 */
#include "platform/audio/audio_listener.h"

#include <cmath>

#include "platform/log.h"

namespace citybus {

CITYBUS_COMPONENT(AudioListener);

namespace {
float g_volume = 1;
}

void AudioListener::describe(Describe<AudioListener>&) {}

float AudioListener::volume() { return g_volume; }

void AudioListener::set_volume(float v) {
    if (!std::isfinite(v)) {
        log_line("AudioListener: volume is not a number; kept " + std::to_string(g_volume));
        return;
    }
    g_volume = clamp01(v);
}

// Nothing is cached, so a listener switched off drops out at the next call.
AudioListener* AudioListener::active() {
    for (Component* c : engine().components_of(static_type()))
        if (c && c->live()) return static_cast<AudioListener*>(c);
    return nullptr;
}

}  // namespace citybus
