#pragma once
// Plays the scenes' audio sources through OpenAL Soft. The platform's audio model keeps what plays
// and how far it has got; this mirrors it: one OpenAL voice per playing AudioSource (taken from a
// pool), its clip synthesised on first use, gain = volume x global volume (nothing while no listener
// is live), pitch, loop, and the position of the source's object. The ears follow the live
// AudioListener's object (the main camera in the game), else the main camera.
//
// Call order (the desktop loop):
//   AudioPlayer audio;
//   audio.init();             // once, after the engine exists; registers the game's clips
//   ... each frame: engine.frame(dt); audio.update(dt);
//   audio.shutdown();         // before the engine goes (the destructor also does it)
// With no audio device init() says so once in the log and returns false; update() then does nothing
// and the game runs silent.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace citybus {

class AudioSource;

class AudioPlayer {
public:
    AudioPlayer() = default;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;
    ~AudioPlayer() { shutdown(); }

    // Opens the named OpenAL device (null: the default one) and registers the game's clips (see
    // platform/audio/clip_names.h). False when there is no device: the game runs silent.
    bool init(const char* device_name = nullptr);
    // Brings the voices in line with the audio model. `dt` is not needed: OpenAL plays in real time
    // and the model keeps its own clock; the parameter keeps the loop's calls alike.
    void update(float dt);
    void shutdown();

    bool has_device() const { return m_context != nullptr; }

    // What the device was told for a source (for tests and the inspector): null if it has no voice.
    struct Voice {
        std::string clip;
        bool playing = false;  // the OpenAL source is playing or paused at pitch 0
        bool looping = false;
        float gain = 0;
        float pitch = 1;
        Vec3 position{0};  // in game axes
        float offset = 0;  // seconds into the clip
    };
    std::optional<Voice> voice_of(const AudioSource& source) const;
    size_t voices_in_use() const { return m_all_voices.size() - m_free_voices.size(); }
    // Where the device's ears are, in game axes.
    Vec3 listener_position() const;

private:
    struct Track {
        unsigned voice = 0;  // OpenAL source
        std::string clip;
        float last_time = 0;
        bool seen = false;
    };
    unsigned buffer_for(const std::string& clip);
    unsigned take_voice();
    void give_back(Track& track);
    void place_listener();

    void* m_device = nullptr;
    void* m_context = nullptr;
    std::map<std::string, unsigned> m_buffers;  // 0: no sound for that clip
    std::map<uint64_t, Track> m_tracks;         // by the source component's id
    std::vector<unsigned> m_free_voices;
    std::vector<unsigned> m_all_voices;
    bool m_out_of_voices_logged = false;
};

}  // namespace citybus
