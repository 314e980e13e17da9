#include "platform/video/video_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/web/web_request.h"

namespace citybus {

namespace {

// Only the containers and picture codecs a promotional clip comes in: hostile data never reaches
// FFmpeg's other readers.
constexpr const char* kFormats = "mov,matroska";
constexpr const char* kCodecs = "h264,hevc,mpeg4,vp8,vp9,av1,libdav1d,libaom-av1";

std::string av_error(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

bool starts_with_nocase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

void quiet_ffmpeg_once() {
    static std::once_flag once;
    // The player reports failures in the game's log itself.
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

}  // namespace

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
    if (std::any_of(path.begin(), path.end(), [](char ch) { return ch == '\0'; })) {
        c.error = "bad file name";
        return c;
    }
    c.ok = true;
    c.location = "file:" + path;  // the file reader and no other, whatever the name holds
    return c;
}

VideoStream::VideoStream(VideoSourceCheck source) : m_source(std::move(source)) {
    quiet_ffmpeg_once();
    m_thread = std::thread([this] { run(); });
}

VideoStream::~VideoStream() {
    m_stop = true;
    m_room.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

VideoStream::State VideoStream::state() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}
std::string VideoStream::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}
int VideoStream::width() const {
    std::lock_guard lock(m_mutex);
    return m_width;
}
int VideoStream::height() const {
    std::lock_guard lock(m_mutex);
    return m_height;
}
double VideoStream::length() const {
    std::lock_guard lock(m_mutex);
    return m_length;
}

std::optional<VideoFrame> VideoStream::take_due(double clock) {
    std::optional<VideoFrame> out;
    {
        std::lock_guard lock(m_mutex);
        while (!m_frames.empty() && m_frames.front().time <= clock + 1e-9) {
            out = std::move(m_frames.front());
            m_frames.pop_front();
        }
    }
    if (out) m_room.notify_all();
    return out;
}

bool VideoStream::ended() const {
    std::lock_guard lock(m_mutex);
    return m_at_end && m_frames.empty();
}

std::vector<std::string> VideoStream::take_notes() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_notes, {});
}

bool VideoStream::wait_for_room() {
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [this] { return m_stop.load() || m_frames.size() < kFramesAhead; });
    return !m_stop;
}

void VideoStream::push(VideoFrame frame) {
    std::lock_guard lock(m_mutex);
    m_frames.push_back(std::move(frame));
    m_state = State::Ready;
}

void VideoStream::fail(std::string why) {
    std::lock_guard lock(m_mutex);
    m_state = State::Failed;
    m_error = std::move(why);
    m_frames.clear();
}

void VideoStream::note(std::string text) {
    std::lock_guard lock(m_mutex);
    m_notes.push_back(std::move(text));
}

void VideoStream::run() {
    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt) return fail("out of memory");
    fmt->interrupt_callback.callback = [](void* self) -> int {
        return static_cast<VideoStream*>(self)->m_stop.load() ? 1 : 0;
    };
    fmt->interrupt_callback.opaque = this;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    if (m_source.remote) {
        av_dict_set(&options, "protocol_whitelist", "http,https,tcp,tls", 0);
        av_dict_set(&options, "rw_timeout", std::to_string(int64_t{kNetworkTimeoutMs} * 1000).c_str(), 0);
        av_dict_set(&options, "user_agent", "citybus", 0);
    } else {
        av_dict_set(&options, "protocol_whitelist", "file", 0);
    }
    int rc = avformat_open_input(&fmt, m_source.location.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) return fail("cannot open: " + av_error(rc));  // fmt is freed on failure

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

    if ((rc = avformat_find_stream_info(fmt, nullptr)) < 0)
        return fail("cannot read the streams: " + av_error(rc));
    const AVCodec* decoder = nullptr;
    int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder) return fail("no picture stream it can decode");
    AVStream* stream = fmt->streams[index];
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (static_cast<int>(i) != index) fmt->streams[i]->discard = AVDISCARD_ALL;  // no sound is decoded
    const AVCodecParameters* par = stream->codecpar;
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

    double scale =
        std::min({1.0, double(kMaxOutputWidth) / par->width, double(kMaxOutputHeight) / par->height});
    const int out_w = std::max(1, static_cast<int>(par->width * scale));
    const int out_h = std::max(1, static_cast<int>(par->height * scale));
    const double time_base = av_q2d(stream->time_base);
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    const double frame_duration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
    {
        std::lock_guard lock(m_mutex);
        m_width = out_w;
        m_height = out_h;
        if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
            m_length = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    }

    own.packet = av_packet_alloc();
    own.frame = av_frame_alloc();
    if (!own.packet || !own.frame) return fail("out of memory");

    bool have_first = false;
    double first_time = 0, last_time = -frame_duration;
    bool noted_damage = false;
    std::string broke_off;

    // Takes every frame the decoder has ready; false when the stream is stopped.
    auto drain = [&]() -> bool {
        for (;;) {
            int r = avcodec_receive_frame(own.codec, own.frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) {
                if (!noted_damage)
                    note("Video: damaged picture data in " + m_source.location + ": " + av_error(r));
                noted_damage = true;
                return true;
            }
            AVFrame* f = own.frame;
            if (f->width < 1 || f->height < 1 || f->width > kMaxSide || f->height > kMaxSide) {
                av_frame_unref(f);
                continue;
            }
            double t = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp * time_base
                                                                  : last_time + frame_duration;
            if (!have_first) first_time = t;
            t -= first_time;
            if (have_first && t <= last_time) t = last_time + frame_duration;  // keeps the order strict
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
            int dst_stride[4] = {out_w * 4, 0, 0, 0};
            sws_scale(own.sws, f->data, f->linesize, 0, f->height, dst, dst_stride);
            av_frame_unref(f);
            if (have_first && !wait_for_room()) return false;
            have_first = true;
            last_time = t;
            push(std::move(out));
        }
    };

    for (;;) {
        if (m_stop) return;
        rc = av_read_frame(fmt, own.packet);
        if (rc == AVERROR_EOF) break;
        if (rc < 0) {
            if (m_stop) return;
            broke_off = av_error(rc);
            break;
        }
        if (own.packet->stream_index == index) {
            int s = avcodec_send_packet(own.codec, own.packet);
            if (s < 0 && s != AVERROR(EAGAIN) && !noted_damage) {
                note("Video: damaged picture data in " + m_source.location + ": " + av_error(s));
                noted_damage = true;
            }
        }
        av_packet_unref(own.packet);
        if (!drain()) return;
    }
    avcodec_send_packet(own.codec, nullptr);  // the decoder gives up the frames it still holds
    if (!drain()) return;
    if (!have_first)
        return fail(broke_off.empty() ? "no picture could be decoded"
                                      : "no picture could be read: " + broke_off);
    if (!broke_off.empty()) note("Video: " + m_source.location + " broke off: " + broke_off);
    std::lock_guard lock(m_mutex);
    m_at_end = true;
}

}  // namespace citybus
