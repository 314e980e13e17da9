#pragma once
// A sound player on a scene object. The model keeps what is playing and how far it has got; the
// desktop front end mirrors it to OpenAL, and headless runs simply keep the state. Playback advances
// with the frame's unscaled time times `pitch` (the pause's slow motion does not slow sound), and a
// clip that does not loop stops at its end.

#include <string>

#include "platform/engine.h"

namespace citybus {

class AudioSource : public Behaviour<AudioSource> {
  public:
    std::string clip;          // name of an AudioClip
    float volume = 1;          // 0 to 1
    float pitch = 1;           // playback rate; 0 or less holds the sound where it is
    bool loop = false;         // repeat the clip instead of stopping at its end
    bool playOnAwake = false;  // start playing each time the source becomes live

    static void describe(Describe<AudioSource>& d);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;  // a source that is switched off stops

    // Plays `clip` from its start (restarting it if it was playing). A source that is not live, an
    // empty clip name or an unknown clip is logged and left stopped.
    void play();
    void stop();
    bool is_playing() const { return m_playing; }
    // Seconds into the clip.
    float time() const { return m_time; }
    // What the player hears: volume times the global volume while playing and a listener is live,
    // else 0.
    float audible_volume() const;

    // Moves playback on by `dt` seconds of unscaled time; the audio system calls it every frame.
    void advance(float dt);

  private:
    bool m_playing = false;
    float m_time = 0;
    float m_duration = 0;  // of the clip as it was when play() started it
};

}  // namespace citybus
