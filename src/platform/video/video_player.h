#pragma once
// A video player on a scene object: plays a file or an http(s) address with FFmpeg, picture only.
// Prepare() opens the source and decodes the first frame on a thread of its own; Play() shows the
// frames in time (unscaled time, as a film does not slow down with the game) in its texture, which
// code reads and a RawImage shows by name. The events reach their handlers on the main thread, from
// the player's Update: prepared, the end reached, and an error (also written to the log) when the
// source cannot be played. Switching the player off stops it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/enum_field.h"

namespace citybus {

class Texture;
class VideoStream;

// Where the player takes its film from: `url` holds a file path, a file:// or an http(s) address.
enum class VideoSource { Url };
// The frames go to the player's texture, which code reads.
enum class VideoRenderMode { APIOnly };
// The player decodes no sound at all.
enum class VideoAudioOutputMode { None };

template <>
struct FieldTraits<VideoSource> : EnumFieldTraits<VideoSource, 1> {};
template <>
struct FieldTraits<VideoRenderMode> : EnumFieldTraits<VideoRenderMode, 1> {};
template <>
struct FieldTraits<VideoAudioOutputMode> : EnumFieldTraits<VideoAudioOutputMode, 1> {};

class VideoPlayer : public Behaviour<VideoPlayer> {
public:
    VideoSource source = VideoSource::Url;
    std::string url;
    VideoRenderMode renderMode = VideoRenderMode::APIOnly;
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::None;
    // Seconds the source may keep silent (opening, or between two reads) before the player gives up
    // on it: a prepare fails, a film playing ends where it is.
    float timeout = 15;

    // Handlers of one event, each with the component it belongs to: a handler whose component is gone
    // is not called.
    class Event {
    public:
        using Handler = std::function<void(VideoPlayer&)>;
        void add(Component& listener, Handler handler) {
            m_handlers.push_back({Ref<Component>(listener), std::move(handler)});
        }
        void clear() { m_handlers.clear(); }
        size_t size() const { return m_handlers.size(); }
        void fire(VideoPlayer& player) const;

    private:
        std::vector<std::pair<Ref<Component>, Handler>> m_handlers;
    };
    Event prepareCompleted;
    Event loopPointReached;
    Event errorReceived;

    VideoPlayer();
    VideoPlayer(const VideoPlayer& other);  // a copy takes the settings, not the film or the handlers
    ~VideoPlayer() override;
    static void describe(Describe<VideoPlayer>& d);

    void Prepare();
    void Play();  // prepares first when needed, and plays once prepared
    void Stop();  // back to the start: the film is let go
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool isPrepared() const { return m_prepared; }
    bool isPlaying() const { return m_playing; }
    bool isPreparing() const;
    // Seconds of the film shown so far.
    double time() const { return m_clock; }
    double length() const;
    int width() const;
    int height() const;
    // The frame on show; null until the first prepare. Its name goes into a RawImage's `texture`.
    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    // Why the last prepare failed (empty otherwise, and again after Stop or the next prepare).
    const std::string& error() const { return m_error; }

private:
    void show(struct VideoFrame& frame);
    void fail(const std::string& why);
    void log_notes();

    std::unique_ptr<VideoStream> m_stream;
    std::shared_ptr<Texture> m_texture;
    std::string m_location;  // what the stream opened, for the log
    std::string m_error;
    bool m_prepared = false;
    bool m_playing = false;
    bool m_play_wanted = false;
    bool m_error_pending = false;
    double m_clock = 0;
    double m_frame_end = 0;  // when the frame on show has had its time
};

}  // namespace citybus
