/*
 * Plays a film on the main thread, one step per Update, from frames that a decoding thread gets
 * ready. Prepare() checks the address and makes the stream; Update() polls it until it is ready or
 * failed, then moves a clock forward and puts the frame now due on the texture. Stop() and fail()
 * both drop the stream and clear the play flags, but fail() leaves an error that an Update reports
 * to the handlers.
 */
#include "platform/video/video_player.h"

#include "platform/render/texture.h"
#include "platform/video/video_stream.h"

namespace citybus {

CITYBUS_COMPONENT(VideoPlayer);

void VideoPlayer::describe(Describe<VideoPlayer>& d) {
    d.field("source", &VideoPlayer::source)
        .field("url", &VideoPlayer::url)
        .field("renderMode", &VideoPlayer::renderMode)
        .field("audioOutputMode", &VideoPlayer::audioOutputMode)
        .field("timeout", &VideoPlayer::timeout)
        .op("Prepare", &VideoPlayer::Prepare)
        .op("Play", &VideoPlayer::Play)
        .op("Stop", &VideoPlayer::Stop);
}

void VideoPlayer::Event::fire(VideoPlayer& player) const {
    // A handler may add or drop handlers, or stop the player: it runs on a copy of the list.
    auto handlers = m_handlers;
    for (auto& [listener, handler] : handlers) {
        Component* c = listener.get();
        // Tested just before each call, so a listener that an earlier handler began to destroy is
        // skipped although it is still in the copy.
        if (c && !c->destroying()) handler(player);
    }
}

VideoPlayer::VideoPlayer() = default;

// The stream, texture, clock and flags start from their defaults. A new setting has to be added to
// this list, or copies lose it.
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : Behaviour<VideoPlayer>(other),
      source(other.source),
      url(other.url),
      renderMode(other.renderMode),
      audioOutputMode(other.audioOutputMode),
      timeout(other.timeout) {}

// Defined here because the header only declares VideoStream, and unique_ptr needs the whole type
// to delete it.
VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::isPreparing() const { return m_stream && !m_prepared; }
double VideoPlayer::length() const { return m_stream ? m_stream->length() : 0; }
int VideoPlayer::width() const { return m_texture ? m_texture->width() : 0; }
int VideoPlayer::height() const { return m_texture ? m_texture->height() : 0; }

void VideoPlayer::Prepare() {
    // After a failure there is no stream, so the same address is tried again.
    if (m_stream && m_location == url) return;  // already on its way, or prepared
    Stop();
    m_location = url;
    VideoSourceCheck source_check = check_video_source(url);
    if (!source_check.ok) {
        fail(source_check.error);
        return;
    }
    m_stream = std::make_unique<VideoStream>(std::move(source_check), timeout);
}

void VideoPlayer::Play() {
    if (!m_stream) Prepare();
    // Set after Prepare(), whose call to Stop() would clear it.
    m_play_wanted = true;
    if (m_prepared) m_playing = true;
}

// The texture is kept, so the last picture stays available to whoever shows it.
void VideoPlayer::Stop() {
    m_stream.reset();
    m_prepared = false;
    m_playing = false;
    m_play_wanted = false;
    // An error not yet reported is dropped with the film.
    m_error_pending = false;
    m_clock = 0;
    m_frame_end = 0;
    m_error.clear();
}

void VideoPlayer::OnDisable() { Stop(); }
void VideoPlayer::OnDestroy() { Stop(); }

void VideoPlayer::fail(const std::string& why) {
    m_stream.reset();
    m_error = why.empty() ? "unknown error" : why;
    m_prepared = false;
    m_playing = false;
    m_play_wanted = false;
    m_error_pending = true;
    log_line("Video: cannot play " + (m_location.empty() ? std::string("(no address)") : m_location) + ": " +
             m_error);
}

void VideoPlayer::log_notes() {
    if (!m_stream) return;
    for (const std::string& note : m_stream->take_notes()) log_line(note);
}

void VideoPlayer::show(VideoFrame& frame) {
    if (!m_texture) m_texture = textures().create("video", frame.width, frame.height);
    m_texture->set_pixels(frame.width, frame.height, std::move(frame.rgba));
    m_frame_end = frame.time + frame.duration;
}

void VideoPlayer::Update() {
    log_notes();
    if (m_stream && !m_prepared) {
        switch (m_stream->state()) {
            case VideoStream::State::Opening:
                break;
            case VideoStream::State::Failed:
                fail(m_stream->error());
                break;
            case VideoStream::State::Ready:
                // Frame times count from the first frame, so a clock of 0 takes exactly that one.
                if (std::optional<VideoFrame> first = m_stream->take_due(0)) show(*first);
                m_prepared = true;
                m_clock = 0;
                prepareCompleted.fire(*this);
                // Tested again because a handler may have called Stop().
                if (m_prepared && m_play_wanted) m_playing = true;
                return;  // the film runs from the next frame
        }
    }
    // An error is told from here, not from Prepare(), so handlers attached just after it hear it too.
    if (m_error_pending) {
        m_error_pending = false;
        errorReceived.fire(*this);
        return;
    }
    if (!m_playing || !m_stream) return;
    m_clock += engine().time().unscaled_delta_time;
    // A late Update gets the newest frame due and skips the older ones, so the picture keeps up
    // with the clock.
    if (std::optional<VideoFrame> frame = m_stream->take_due(m_clock)) show(*frame);
    // An empty queue is not enough: a last frame at 2.00 s lasting 0.04 s stays until the clock
    // reaches 2.04.
    if (m_stream->ended() && m_clock + 1e-9 >= m_frame_end) {
        m_playing = false;
        m_play_wanted = false;
        loopPointReached.fire(*this);
    }
}

}  // namespace citybus
