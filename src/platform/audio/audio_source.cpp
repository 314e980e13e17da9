/*
 * Models playback as a clock for each source, with no sound output here. play() looks the clip up
 * by name and starts the clock, the audio system advances it once a frame for live sources, and
 * reaching the clip's end either wraps or stops it.
 */
#include "platform/audio/audio_source.h"

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/log.h"

namespace citybus {

CITYBUS_COMPONENT(AudioSource);

namespace {

// Moves every playing source on once per frame, after the behaviours' Update.
class AudioSystem : public System {
  public:
    void frame_update(float) override {
        float dt = engine().time().unscaled_delta_time;
        const auto& list = engine().components_of(AudioSource::static_type());
        for (size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            if (c && c->live()) static_cast<AudioSource*>(c)->advance(dt);
        }
    }
};

}  // namespace

void AudioSource::describe(Describe<AudioSource>& d) {
    d.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop);
}

void AudioSource::Awake() { engine().system<AudioSystem>(); }

void AudioSource::OnEnable() {
    if (playOnAwake) play();
}

void AudioSource::OnDisable() { stop(); }

void AudioSource::play() {
    std::string where = "AudioSource on '" + object().name() + "'";
    if (!live()) {
        log_line(where + ": can't play while switched off");
        return;
    }
    const AudioClip* c = clip.empty() ? nullptr : AudioClip::find(clip);
    if (!c) {
        log_line(where + ": no clip named '" + clip + "'");
        m_playing = false;
        return;
    }
    // The length is copied, so changing `clip` or registering the clip anew has no effect on
    // timing until the next play().
    m_duration = c->duration;
    m_time = 0;
    m_playing = true;
}

void AudioSource::stop() {
    m_playing = false;
    m_time = 0;
}

float AudioSource::audible_volume() const {
    if (!m_playing || !AudioListener::active()) return 0;
    // A volume that is not finite counts as silence, which keeps it out of the product below.
    float v = std::isfinite(volume) ? clamp01(volume) : 0;
    return v * AudioListener::volume();
}

void AudioSource::advance(float dt) {
    if (!m_playing) return;
    float rate = std::isfinite(pitch) && pitch > 0 ? pitch : 0;
    m_time += dt * rate;
    // `loop` is read only here, so switching it off mid-clip lets the current run finish. fmod
    // keeps the overshoot, even over several runs: a clip of 1 second that reaches 1.1 goes on
    // from 0.1.
    if (m_time < m_duration) return;
    if (loop && m_duration > 0)
        m_time = std::fmod(m_time, m_duration);
    else if (loop)
        m_time = 0;  // a clip of no length loops in place
    else
        stop();
}

}  // namespace citybus
