/*
 * Opens a video with FFmpeg on a worker thread and hands scaled RGBA frames to the main thread
 * through a short queue. check_video_source() first decides what may be opened; Worker::run() then
 * opens it, picks a picture stream, decodes and pushes frames, waiting while the queue is full.
 * State, frames, sizes and notes cross between the threads under one mutex, while the stop flag
 * and the deadline are atomics. The main thread polls state() until the stream is ready, then
 * take_due() and ended(); state() and ended() also give up on a source held past its deadline.
 */
#include "platform/video/video_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/web/web_request.h"

namespace citybus {

namespace {

// Only the containers and picture codecs a promotional clip comes in: hostile data never reaches
// FFmpeg's other readers.
constexpr const char* kFormats = "mov,matroska";
// FFmpeg matches this list against decoder names, so AV1 also appears under the names of its
// library decoders. A decoder that is not listed fails to open.
constexpr const char* kCodecs = "h264,hevc,mpeg4,vp8,vp9,av1,libdav1d,libaom-av1";

std::string av_error(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// The prefix must be in lower case, since only the characters of s are lowered. The cast keeps
// tolower defined for bytes above 127.
bool starts_with_nocase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The log level belongs to the whole process, so one call serves all streams.
void quiet_ffmpeg_once() {
    static std::once_flag once;
    // The player reports failures in the game's log itself.
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

// "15", "0.5": a time-out as the log says it.
std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    std::string out = buf;
    // 15.04 is printed as "15.0" and cut to "15".
    if (out.ends_with(".0")) out.resize(out.size() - 2);
    return out;
}

}  // namespace

// Only the two successful exits set ok; a refusal leaves it false and gives the reason in error.
VideoSourceCheck check_video_source(const std::string& url) {
    VideoSourceCheck c;
    if (url.empty()) {
        c.error = "no address";
        return c;
    }
    if (starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://")) {
        if (!is_web_address(url)) {
            c.error = "not a valid http or https address";
            return c;
        }
        c.ok = true;
        c.remote = true;
        c.location = url;
        return c;
    }
    std::string path = url;
    if (starts_with_nocase(url, "file://")) {
        path = url.substr(7);
        if (path.empty() || path[0] != '/') {
            c.error = "a file address must name an absolute path";
            return c;
        }
    } else {
        size_t colon = url.find(':');
        size_t slash = url.find('/');
        if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
            c.error = "only files and http or https addresses are played";
            return c;
        }
    }
    // The path is later passed on as a C string, which would end at a zero byte and name another
    // file.
    if (std::any_of(path.begin(), path.end(), [](char ch) { return ch == '\0'; })) {
        c.error = "bad file name";
        return c;
    }
    c.ok = true;
    c.location = "file:" + path;  // the file reader and no other, whatever the name holds
    return c;
}

using Clock = std::chrono::steady_clock;

// State shared by the stream and its thread. The const members are read without a lock, the
// atomics serve checks that must not wait for one, and the members from state to notes are guarded
// by mutex.
struct VideoStream::Worker {
    Worker(VideoSourceCheck s, double timeout_seconds)
        : source(std::move(s)),
          timeout(
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout_seconds))),
          seconds(seconds_text(timeout_seconds)) {}

    void run();
    bool wait_for_room();
    void push(VideoFrame frame);
    void fail(std::string why);
    void note(std::string text);
    // An open or a read starts: the source has its whole time again.
    void arm() {
        // The deadline is stored before waiting is set, so held() cannot pair a new wait with the
        // expired deadline of the last one.
        deadline.store((Clock::now() + timeout).time_since_epoch().count());
        waiting = true;
    }
    void disarm() { waiting = false; }
    bool overdue() const { return Clock::now().time_since_epoch().count() > deadline.load(); }
    // The thread has waited on the source past its time (it may still be held in the system).
    bool held() const { return waiting && overdue(); }

    const VideoSourceCheck source;
    const Clock::duration timeout;
    const std::string seconds;  // the time-out as the log says it
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> timed_out{false};
    std::atomic<bool> waiting{false};  // in an open or a read of the source
    std::atomic<Clock::rep> deadline{0};
    mutable std::mutex mutex;
    std::condition_variable room;
    State state = State::Opening;
    std::string error;
    int width = 0, height = 0;
    double length = 0;
    std::deque<VideoFrame> frames;
    bool at_end = false;
    std::vector<std::string> notes;
};

// A time-out of zero or less falls back to the default of 15 seconds.
VideoStream::VideoStream(VideoSourceCheck source, double timeout_seconds)
    : m_worker(std::make_shared<Worker>(std::move(source),
                                        timeout_seconds > 0 ? timeout_seconds : kDefaultTimeoutSeconds)) {
    quiet_ffmpeg_once();
    // Armed before the thread exists, so state() has a valid deadline from its first call.
    m_worker->arm();
    // The lambda keeps its own share of the worker, so a detached thread still has valid data
    // after the stream is gone.
    m_thread = std::thread([w = m_worker] {
        w->run();
        w->finished = true;
    });
}

VideoStream::~VideoStream() {
    m_worker->stop = true;
    m_worker->room.notify_all();
    // Destroying a std::thread that is still joinable ends the program, so both paths below must
    // join or detach.
    if (!m_thread.joinable()) return;
    // A thread held in the system (an open of a pipe nobody writes to) is not waited for: it holds
    // its own share of what it works on, and ends once the system lets it go.
    if (m_worker->finished)
        m_thread.join();
    else
        m_thread.detach();
}

VideoStream::State VideoStream::state() const {
    Worker& w = *m_worker;
    std::lock_guard lock(w.mutex);
    // Polling is what fails a stuck open, since the worker itself cannot report while it is held.
    // Opening lasts until the first frame is pushed, so slow probing and first reads count too.
    if (w.state == State::Opening && w.held()) {
        w.stop = true;
        w.state = State::Failed;
        w.error = "no answer within " + w.seconds + " s";
    }
    return w.state;
}
std::string VideoStream::error() const {
    std::lock_guard lock(m_worker->mutex);
    return m_worker->error;
}
// The size after scaling, which can be smaller than the film's own; 0 until the decoder is open.
int VideoStream::width() const {
    std::lock_guard lock(m_worker->mutex);
    return m_worker->width;
}
int VideoStream::height() const {
    std::lock_guard lock(m_worker->mutex);
    return m_worker->height;
}
double VideoStream::length() const {
    std::lock_guard lock(m_worker->mutex);
    return m_worker->length;
}

// With frames at 0.00, 0.04 and 0.08 and a clock of 0.05, the first is dropped, the second
// returned and the third stays. The small margin absorbs rounding in the summed clock.
std::optional<VideoFrame> VideoStream::take_due(double clock) {
    Worker& w = *m_worker;
    std::optional<VideoFrame> out;
    {
        std::lock_guard lock(w.mutex);
        while (!w.frames.empty() && w.frames.front().time <= clock + 1e-9) {
            out = std::move(w.frames.front());
            w.frames.pop_front();
        }
    }
    // Notified after the lock is released, so the woken worker does not run straight into a held
    // mutex.
    if (out) w.room.notify_all();
    return out;
}

bool VideoStream::ended() const {
    Worker& w = *m_worker;
    std::lock_guard lock(w.mutex);
    // Setting stop makes the read loop leave once its read returns. Frames already queued stay, so
    // this keeps returning false until they are taken.
    if (!w.at_end && w.held()) {
        // Gone silent in the middle: what came is shown, and the film ends there.
        w.stop = true;
        w.at_end = true;
        w.notes.push_back("Video: " + w.source.location + " broke off: nothing came for " + w.seconds + " s");
    }
    return w.at_end && w.frames.empty();
}

std::vector<std::string> VideoStream::take_notes() {
    std::lock_guard lock(m_worker->mutex);
    // The list is swapped for an empty one, so each note is handed over once.
    return std::exchange(m_worker->notes, {});
}

// Holds the decoder back while four frames wait, which bounds memory: at 1920 x 1080 a frame takes
// 8,294,400 bytes, so the queue holds about 33 MB. Returns false once stopped, even if there is
// room.
bool VideoStream::Worker::wait_for_room() {
    std::unique_lock lock(mutex);
    room.wait(lock, [this] { return stop.load() || frames.size() < kFramesAhead; });
    return !stop;
}

void VideoStream::Worker::push(VideoFrame frame) {
    std::lock_guard lock(mutex);
    if (state == State::Failed) return;  // given up on from the main thread
    frames.push_back(std::move(frame));
    // Set under the same lock as the push, so whoever sees Ready finds the first frame already
    // queued.
    state = State::Ready;
}

void VideoStream::Worker::fail(std::string why) {
    std::lock_guard lock(mutex);
    if (state == State::Failed) return;  // the main thread's reason stands
    state = State::Failed;
    // After a time-out FFmpeg reports only that it was interrupted, so the real cause replaces its
    // text.
    error = timed_out ? "no answer within " + seconds + " s" : std::move(why);
    frames.clear();
}

void VideoStream::Worker::note(std::string text) {
    std::lock_guard lock(mutex);
    notes.push_back(std::move(text));
}

// The thread's whole work. Until the first frame is decoded, trouble ends in fail(); after that it
// becomes a note and the film ends with the frames it has. A return on stop reports nothing.
void VideoStream::Worker::run() {
    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt) return fail("out of memory");
    // Every blocking step of FFmpeg asks this: the player stopped, or the source kept silent too long.
    fmt->interrupt_callback.callback = [](void* self) -> int {
        auto* w = static_cast<Worker*>(self);
        if (w->stop.load()) return 1;
        if (w->overdue()) {
            // Tells a time-out from a stop, as both interrupt FFmpeg in the same way.
            w->timed_out = true;
            return 1;
        }
        return 0;
    };
    fmt->interrupt_callback.opaque = this;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    if (source.remote) {
        // tcp and tls are listed because http and https run on top of them; file is left out, so a
        // remote source does not lead FFmpeg to local paths.
        av_dict_set(&options, "protocol_whitelist", "http,https,tcp,tls", 0);
        // FFmpeg takes this limit in microseconds: 15 s becomes 15000000.
        av_dict_set(
            &options, "rw_timeout",
            std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count()).c_str(),
            0);
        av_dict_set(&options, "user_agent", "citybus", 0);
    } else {
        av_dict_set(&options, "protocol_whitelist", "file", 0);
    }
    arm();
    int rc = avformat_open_input(&fmt, source.location.c_str(), nullptr, &options);
    disarm();
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed before the result
    // is tested, on both paths.
    av_dict_free(&options);
    if (rc < 0) return fail("cannot open: " + av_error(rc));  // fmt is freed on failure

    // Frees everything on each return from here on. The members start as null, which the FFmpeg
    // free functions accept, so an early return needs no special case.
    struct Cleanup {
        AVFormatContext** fmt;
        AVCodecContext* codec = nullptr;
        SwsContext* sws = nullptr;
        AVPacket* packet = nullptr;
        AVFrame* frame = nullptr;
        ~Cleanup() {
            av_frame_free(&frame);
            av_packet_free(&packet);
            sws_freeContext(sws);
            avcodec_free_context(&codec);
            avformat_close_input(fmt);
        }
    } own{&fmt};

    arm();
    rc = avformat_find_stream_info(fmt, nullptr);
    disarm();
    if (rc < 0) return fail("cannot read the streams: " + av_error(rc));
    const AVCodec* decoder = nullptr;
    int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder) return fail("no picture stream it can decode");
    AVStream* stream = fmt->streams[index];
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (static_cast<int>(i) != index) fmt->streams[i]->discard = AVDISCARD_ALL;  // no sound is decoded
    const AVCodecParameters* par = stream->codecpar;
    // Tested before the decoder is opened, so an oversized picture costs no decoding buffers.
    if (par->width < 1 || par->height < 1 || par->width > kMaxSide || par->height > kMaxSide)
        return fail("picture of " + std::to_string(par->width) + " x " + std::to_string(par->height) +
                    " is not played");

    own.codec = avcodec_alloc_context3(decoder);
    if (!own.codec || avcodec_parameters_to_context(own.codec, par) < 0)
        return fail("cannot set up the decoder");
    AVDictionary* codec_options = nullptr;
    av_dict_set(&codec_options, "codec_whitelist", kCodecs, 0);
    rc = avcodec_open2(own.codec, decoder, &codec_options);
    av_dict_free(&codec_options);
    if (rc < 0) return fail("cannot start the decoder: " + av_error(rc));

    // Shrinks to fit 1920 x 1080 and never enlarges: 3840 x 2160 gets 0.5, 640 x 480 stays at 1.
    // The lower bound of 1 below matters for extreme shapes: 4096 x 1 scales by 0.46875, and its
    // height would round down to 0.
    double scale =
        std::min({1.0, double(kMaxOutputWidth) / par->width, double(kMaxOutputHeight) / par->height});
    const int out_w = std::max(1, static_cast<int>(par->width * scale));
    const int out_h = std::max(1, static_cast<int>(par->height * scale));
    const double time_base = av_q2d(stream->time_base);
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    // Used where a frame has no duration or usable time of its own: a rate of 30000/1001 gives
    // about 0.0334 s, and with no rate at all 25 frames a second are assumed.
    const double frame_duration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
    {
        std::lock_guard lock(mutex);
        width = out_w;
        height = out_h;
        // The container's duration is in units of 1/AV_TIME_BASE: 12500000 means 12.5 s. If it is
        // unknown, length stays 0.
        if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
            length = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    }

    own.packet = av_packet_alloc();
    own.frame = av_frame_alloc();
    if (!own.packet || !own.frame) return fail("out of memory");

    bool have_first = false;
    // Starting one frame before zero gives a first frame without a timestamp the time 0.
    double first_time = 0, last_time = -frame_duration;
    bool noted_damage = false;
    std::string broke_off;

    // Takes every frame the decoder has ready; false when the stream is stopped.
    auto drain = [&]() -> bool {
        for (;;) {
            int r = avcodec_receive_frame(own.codec, own.frame);
            // EAGAIN means the decoder needs another packet, EOF that it has been emptied after
            // the last one.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) {
                if (!noted_damage)
                    note("Video: damaged picture data in " + source.location + ": " + av_error(r));
                // The flag is shared with the packet loop, so a badly damaged film writes one
                // line, not one for each frame.
                noted_damage = true;
                return true;
            }
            AVFrame* f = own.frame;
            // Checked again for each frame, because the size can change within a stream and differ
            // from what the container said.
            if (f->width < 1 || f->height < 1 || f->width > kMaxSide || f->height > kMaxSide) {
                av_frame_unref(f);
                continue;
            }
            double t = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp * time_base
                                                                  : last_time + frame_duration;
            if (!have_first) first_time = t;
            t -= first_time;
            // If the film starts at 1.40, a frame at 1.44 gets 0.04, and a second one stamped 1.44
            // is moved to 0.08 at 25 frames a second. take_due() stops at the first frame not yet
            // due, so it relies on rising times.
            if (have_first && t <= last_time) t = last_time + frame_duration;  // keeps the order strict
            // The scaler is reused while size and format stay the same and rebuilt when they
            // change, so output frames keep one size throughout.
            own.sws =
                sws_getCachedContext(own.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                     out_w, out_h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!own.sws) {
                av_frame_unref(f);
                continue;
            }
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
            const int64_t shown = f->duration;
#else
            const int64_t shown = f->pkt_duration;
#endif
            VideoFrame out;
            out.time = t;
            out.duration = shown > 0 ? shown * time_base : frame_duration;
            out.width = out_w;
            out.height = out_h;
            out.rgba.resize(static_cast<size_t>(out_w) * out_h * 4);
            uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
            // Rows are packed with no padding, 4 bytes a pixel: a width of 1920 gives 7680 bytes a
            // row.
            int dst_stride[4] = {out_w * 4, 0, 0, 0};
            sws_scale(own.sws, f->data, f->linesize, 0, f->height, dst, dst_stride);
            av_frame_unref(f);
            // The first frame need not wait, as the queue is still empty. The wait comes after
            // disarm(), so a paused player does not use up the source's time.
            if (have_first && !wait_for_room()) return false;
            have_first = true;
            last_time = t;
            push(std::move(out));
        }
    };

    for (;;) {
        if (stop) return;
        arm();
        rc = av_read_frame(fmt, own.packet);
        disarm();
        if (rc == AVERROR_EOF) break;
        if (rc < 0) {
            // A read interrupted by stop is not the source's fault and leaves no note.
            if (stop) return;
            broke_off = timed_out ? "nothing came for " + seconds + " s" : av_error(rc);
            break;
        }
        if (own.packet->stream_index == index) {
            int s = avcodec_send_packet(own.codec, own.packet);
            if (s < 0 && s != AVERROR(EAGAIN) && !noted_damage) {
                note("Video: damaged picture data in " + source.location + ": " + av_error(s));
                noted_damage = true;
            }
        }
        // The packet must be released before the next read fills it again; the decoder holds its
        // own reference to any data it still needs.
        av_packet_unref(own.packet);
        // Frames are taken after each packet, because a decoder whose output is left full refuses
        // more input.
        if (!drain()) return;
    }
    // A null packet starts the flush; without it, frames held back for reordering would be missing
    // from the end of the film.
    avcodec_send_packet(own.codec, nullptr);  // the decoder gives up the frames it still holds
    if (!drain()) return;
    if (!have_first)
        return fail(broke_off.empty() ? "no picture could be decoded"
                                      : "no picture could be read: " + broke_off);
    if (!broke_off.empty()) note("Video: " + source.location + " broke off: " + broke_off);
    std::lock_guard lock(mutex);
    // Set only after the last push, so ended() cannot report the end while frames are still to
    // come.
    at_end = true;
}

}  // namespace citybus
