/*
 * Keeps a set of OpenAL voices in step with the AudioSource objects of the audio model. init()
 * opens the device and makes its context current; until that succeeds, update() returns at once.
 * Each update() places the listener, marks every track unseen, walks the sources that are live and
 * playing, and then takes back the voices of tracks that no source claimed. Buffers are cached by
 * clip name and voices pass between the tracks and a free list, so both live until shutdown().
 */
#include "app/desktop/audio_player.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>

#include "app/desktop/clip_synth.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_names.h"
#include "platform/render/camera.h"

namespace citybus {

namespace {

// Sources hold their full loudness within 10 m, then fade gently, and never below a third: the game
// places many sounds on objects away from the camera and means them to be heard.
constexpr float kReferenceDistance = 10;
constexpr float kRolloff = 0.5f;
// With the clamped inverse model the gain at 50 m is 10 / (10 + 0.5 * (50 - 10)) = 1/3, and it
// stays there further out. Changing any of the three constants moves that floor.
constexpr float kMaxDistance = 50;
constexpr size_t kMaxVoices = 64;

// OpenAL is right-handed with -z ahead; the game has +z ahead.
Vec3 to_al(const Vec3& v) { return {v.x, v.y, -v.z}; }
// The same flip undoes itself, so a position read back from OpenAL comes out in game axes.
Vec3 from_al(const Vec3& v) { return {v.x, v.y, -v.z}; }

// Index in the high half, generation in the low half: ids that share an index but differ in
// generation get separate tracks.
uint64_t key_of(const AudioSource& s) {
    ObjectId id = s.id();
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

// With no sound card, OpenAL Soft and the ALSA library under it each print their own lines while
// they look for a device; the game's one line says it for them. Quiet only while the device opens:
// OpenAL Soft reads its log level once, at its first call (a level the player set stays theirs), and
// ALSA's messages go through a handler, found by name so the game needs no ALSA headers.
class QuietSoundLibraries {
public:
    QuietSoundLibraries() {
        // m_set_level turns true only if the variable was absent and was set here, so the
        // destructor removes nothing that was there before.
        if (!std::getenv("ALSOFT_LOGLEVEL")) m_set_level = setenv("ALSOFT_LOGLEVEL", "0", 0) == 0;
        m_alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        // If the library or the symbol is not found the pointer stays null, and the later steps
        // that need it are skipped.
        if (m_alsa) m_set_handler = reinterpret_cast<SetHandler>(dlsym(m_alsa, "snd_lib_error_set_handler"));
        if (m_set_handler) m_set_handler(&quiet);
    }
    ~QuietSoundLibraries() {
        // Must come before dlclose, which may unmap the function this pointer leads to.
        if (m_set_handler) m_set_handler(nullptr);  // ALSA's own handler again
        if (m_alsa) dlclose(m_alsa);
        if (m_set_level) unsetenv("ALSOFT_LOGLEVEL");
    }
    QuietSoundLibraries(const QuietSoundLibraries&) = delete;
    QuietSoundLibraries& operator=(const QuietSoundLibraries&) = delete;

private:
    using Handler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
    using SetHandler = int (*)(Handler);
    static void quiet(const char*, int, const char*, int, const char*, ...) {}
    void* m_alsa = nullptr;
    SetHandler m_set_handler = nullptr;
    bool m_set_level = false;
};

}  // namespace

// Starts with shutdown(), so a second call reopens from a clean state. The clips are registered
// before the device is tried, so they are known even when this returns false.
bool AudioPlayer::init(const char* device_name) {
    shutdown();
    register_game_clips();
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    {
        // The inner block ends the quiet spell before anything is logged below.
        QuietSoundLibraries quiet;
        device = alcOpenDevice(device_name);
        context = device ? alcCreateContext(device, nullptr) : nullptr;
    }
    // Reached with no device, with a device but no context, or with a context that can't be made
    // current; whatever exists is released, context before device, and the members stay null.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
        log_line("Audio: no audio device; the game runs silent");
        return false;
    }
    m_device = device;
    m_context = context;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    log_line(std::string("Audio: playing on ") + (name ? name : "the default device"));
    return true;
}

// Does nothing without a context, so the destructor may follow an explicit call. The order
// matters: OpenAL refuses to delete a buffer still attached to a source, so voices go first, and
// the context is released as current before it is destroyed.
void AudioPlayer::shutdown() {
    if (!m_context) return;
    for (unsigned v : m_all_voices) alSourceStop(v);
    if (!m_all_voices.empty())
        alDeleteSources(static_cast<ALsizei>(m_all_voices.size()), m_all_voices.data());
    for (auto& [name, buffer] : m_buffers)
        if (buffer) alDeleteBuffers(1, &buffer);
    m_all_voices.clear();
    m_free_voices.clear();
    m_buffers.clear();
    m_tracks.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(m_context));
    alcCloseDevice(static_cast<ALCdevice*>(m_device));
    m_context = nullptr;
    m_device = nullptr;
    m_out_of_voices_logged = false;
}

// A clip that yields no sound is cached as 0 as well, so it is synthesised and logged once, not on
// every frame. alBufferData copies the samples, so the vector may go afterwards.
unsigned AudioPlayer::buffer_for(const std::string& clip) {
    auto it = m_buffers.find(clip);
    if (it != m_buffers.end()) return it->second;
    unsigned buffer = 0;
    const AudioClip* c = AudioClip::find(clip);
    std::vector<int16_t> samples = c ? synthesise_clip(clip, c->duration) : std::vector<int16_t>{};
    if (samples.empty()) {
        log_line("Audio: no sound is made for clip '" + clip + "'");
    } else {
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(int16_t)), kClipSampleRate);
        if (alGetError() != AL_NO_ERROR) {
            log_line("Audio: could not load clip '" + clip + "'");
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
    m_buffers[clip] = buffer;
    return buffer;
}

// Reuses a returned voice first and creates a new one only while fewer than 64 exist. Returns 0
// when neither works; the log line for that appears once until shutdown().
unsigned AudioPlayer::take_voice() {
    if (!m_free_voices.empty()) {
        unsigned v = m_free_voices.back();
        m_free_voices.pop_back();
        return v;
    }
    unsigned v = 0;
    if (m_all_voices.size() < kMaxVoices) {
        // Clears any earlier error, so the check below speaks for alGenSources alone.
        alGetError();
        alGenSources(1, &v);
        if (alGetError() != AL_NO_ERROR) v = 0;
    }
    if (!v) {
        if (!m_out_of_voices_logged) log_line("Audio: every voice is busy; some sounds are left out");
        m_out_of_voices_logged = true;
        return 0;
    }
    m_all_voices.push_back(v);
    // Set once per voice: give_back() leaves these settings alone, so they hold when the voice is
    // reused.
    alSourcef(v, AL_REFERENCE_DISTANCE, kReferenceDistance);
    alSourcef(v, AL_ROLLOFF_FACTOR, kRolloff);
    alSourcef(v, AL_MAX_DISTANCE, kMaxDistance);
    return v;
}

void AudioPlayer::give_back(Track& track) {
    if (!track.voice) return;
    // Stop comes first because OpenAL rejects a buffer change on a playing or paused source.
    alSourceStop(track.voice);
    alSourcei(track.voice, AL_BUFFER, 0);
    m_free_voices.push_back(track.voice);
    track.voice = 0;
}

void AudioPlayer::place_listener() {
    SceneObject* ears = nullptr;
    if (AudioListener* l = AudioListener::active()) ears = &l->object();
    if (!ears)
        if (Camera* cam = Camera::main()) ears = &cam->object();
    Vec3 pos = ears ? ears->position() : Vec3{0};
    Vec3 fwd = ears ? ears->forward() : kForward;
    Vec3 up = ears ? ears->up() : kUp;
    Vec3 p = to_al(pos), f = to_al(fwd), u = to_al(up);
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    // OpenAL expects the forward vector and then the up vector in one array of six.
    float orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, 1);
}

void AudioPlayer::update(float) {
    if (!m_context || !Engine::exists()) return;
    place_listener();
    for (auto& [key, track] : m_tracks) track.seen = false;

    for (AudioSource* s : engine().find_all<AudioSource>()) {
        if (!s->live() || !s->is_playing()) continue;
        unsigned buffer = buffer_for(s->clip);
        // The track stays unseen here, so a voice it still held from an earlier clip is taken back
        // below.
        if (!buffer) continue;  // said once in the log; the source stays silent
        Track& t = m_tracks[key_of(*s)];
        t.seen = true;
        // The model restarts a one-shot from its start: its clock runs back.
        bool restart = !t.voice || t.clip != s->clip || (!s->loop && s->time() + 1e-4f < t.last_time);
        if (!t.voice) t.voice = take_voice();
        // The track is kept without a voice and tries again next frame; once it gets one, it joins
        // the clip at the model's current time.
        if (!t.voice) continue;
        if (restart) {
            alSourceStop(t.voice);
            alSourcei(t.voice, AL_BUFFER, static_cast<ALint>(buffer));
            alSourcei(t.voice, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
            alSourcef(t.voice, AL_SEC_OFFSET, s->time());
            alSourcePlay(t.voice);
            t.clip = s->clip;
        }
        // For a one-shot, a step from 0.9 s back to 0.02 s counts as a restart on the next
        // comparison; the 1e-4 margin ignores rounding. Loops are exempt.
        t.last_time = s->time();

        alSourcef(t.voice, AL_GAIN, s->audible_volume());
        alSourcei(t.voice, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
        Vec3 p = to_al(s->object().position());
        alSource3f(t.voice, AL_POSITION, p.x, p.y, p.z);
        ALint state = 0;
        // Read after a possible start above, so a source that begins at pitch 0 is paused within
        // the same update.
        alGetSourcei(t.voice, AL_SOURCE_STATE, &state);
        // NaN or infinity becomes 0 and so pauses the voice, as a negative pitch does.
        float pitch = std::isfinite(s->pitch) ? s->pitch : 0;
        if (pitch <= 0) {
            // Pitch 0 holds the sound where it is.
            if (state == AL_PLAYING) alSourcePause(t.voice);
        } else {
            alSourcef(t.voice, AL_PITCH, std::min(pitch, 8.0f));
            // Only a paused voice is resumed; one that has stopped at the end of its clip stays
            // stopped.
            if (state == AL_PAUSED) alSourcePlay(t.voice);
        }
    }

    // Sweeps the tracks whose source has stopped, died or lost its sound; erase() returns the next
    // valid iterator.
    for (auto it = m_tracks.begin(); it != m_tracks.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        give_back(it->second);
        it = m_tracks.erase(it);
    }
}

// Reads the values back from OpenAL rather than from the model, apart from the clip name, which
// comes from the track.
std::optional<AudioPlayer::Voice> AudioPlayer::voice_of(const AudioSource& source) const {
    auto it = m_tracks.find(key_of(source));
    if (!m_context || it == m_tracks.end() || !it->second.voice) return std::nullopt;
    unsigned v = it->second.voice;
    Voice out;
    out.clip = it->second.clip;
    ALint state = 0, looping = 0;
    alGetSourcei(v, AL_SOURCE_STATE, &state);
    alGetSourcei(v, AL_LOOPING, &looping);
    out.playing = state == AL_PLAYING || state == AL_PAUSED;
    out.looping = looping == AL_TRUE;
    alGetSourcef(v, AL_GAIN, &out.gain);
    alGetSourcef(v, AL_PITCH, &out.pitch);
    alGetSourcef(v, AL_SEC_OFFSET, &out.offset);
    float p[3] = {0, 0, 0};
    alGetSourcefv(v, AL_POSITION, p);
    out.position = from_al({p[0], p[1], p[2]});
    return out;
}

Vec3 AudioPlayer::listener_position() const {
    if (!m_context) return Vec3{0};
    float p[3] = {0, 0, 0};
    alGetListenerfv(AL_POSITION, p);
    return from_al({p[0], p[1], p[2]});
}

}  // namespace citybus
