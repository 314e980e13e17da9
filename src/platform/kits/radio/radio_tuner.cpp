#include "platform/kits/radio/radio_tuner.h"

#include <cerrno>
#include <chrono>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace citybus {

namespace {

using Clock = std::chrono::steady_clock;

std::string av_error_text(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
}

// Why an address would not open, as a player would put it.
std::string open_failure(int err) {
    const std::string detail = " (" + av_error_text(err) + ")";
    if (err == AVERROR(ENOENT) || err == AVERROR_HTTP_NOT_FOUND) return "there is nothing at that address";
    if (err == AVERROR_INVALIDDATA || err == AVERROR(EINVAL) || err == AVERROR_DEMUXER_NOT_FOUND ||
        err == AVERROR_PROTOCOL_NOT_FOUND)
        return "what it sends is not a sound this game can play" + detail;
    if (err == AVERROR_HTTP_BAD_REQUEST || err == AVERROR_HTTP_UNAUTHORIZED ||
        err == AVERROR_HTTP_FORBIDDEN || err == AVERROR_HTTP_OTHER_4XX || err == AVERROR_HTTP_SERVER_ERROR)
        return "the station turned us away" + detail;
    return "it can't be reached" + detail;
}

// FFmpeg's own messages stay out of the game's output; the player says what went wrong itself.
void quiet_ffmpeg() {
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

// Lets FFmpeg give up a blocking open or read when the player stops or the station keeps silent.
struct Watch {
    const std::atomic<bool>* stop = nullptr;
    Clock::time_point deadline;
    bool timed_out = false;
    static int interrupt(void* p) {
        auto* w = static_cast<Watch*>(p);
        if (w->stop->load()) return 1;
        if (Clock::now() > w->deadline) {
            w->timed_out = true;
            return 1;
        }
        return 0;
    }
};

struct Demuxer {
    AVFormatContext* ctx = nullptr;
    ~Demuxer() { avformat_close_input(&ctx); }
};
struct Decoder {
    AVCodecContext* ctx = nullptr;
    ~Decoder() { avcodec_free_context(&ctx); }
};
struct Resampler {
    SwrContext* ctx = nullptr;
    ~Resampler() { swr_free(&ctx); }
};
struct Packet {
    AVPacket* p = av_packet_alloc();
    ~Packet() { av_packet_free(&p); }
};
struct Frame {
    AVFrame* f = av_frame_alloc();
    ~Frame() { av_frame_free(&f); }
};

}  // namespace

RadioTuner::RadioTuner(std::string address, double timeout_seconds, double buffer_seconds)
    : m_address(std::move(address)),
      m_timeout(timeout_seconds > 0 ? timeout_seconds : 8),
      m_stream(std::make_shared<AudioStream>(buffer_seconds)) {
    quiet_ffmpeg();
    // A station that is a file on this machine and isn't there fails at once, not whenever the
    // worker gets to it.
    if (m_address.find("://") == std::string::npos && !std::filesystem::exists(m_address)) {
        fail("there is nothing at that address");
        m_finished = true;
        return;
    }
    m_thread = std::thread([this] {
        run();
        m_finished = true;
    });
}

RadioTuner::~RadioTuner() {
    request_stop();
    if (m_thread.joinable()) m_thread.join();
}

void RadioTuner::request_stop() {
    m_stop = true;
    m_stream->close();
}

std::string RadioTuner::failure() const {
    std::lock_guard lock(m_mutex);
    return m_failure;
}

void RadioTuner::fail(std::string why) {
    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(why);
    }
    m_state = State::Failed;
}

void RadioTuner::run() {
    const auto timeout =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_timeout));
    const std::string seconds = std::to_string(static_cast<int>(m_timeout + 0.5));
    Watch watch{&m_stop, Clock::now() + timeout};

    Demuxer in;
    in.ctx = avformat_alloc_context();
    if (!in.ctx) return fail("out of memory");
    in.ctx->interrupt_callback = {&Watch::interrupt, &watch};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rw_timeout", std::to_string(static_cast<int64_t>(m_timeout * 1e6)).c_str(), 0);
    av_dict_set(&options, "user_agent", "citybus radio", 0);
    int err = avformat_open_input(&in.ctx, m_address.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (err < 0) {
        if (m_stop) return;
        if (watch.timed_out) return fail("no answer within " + seconds + " s");
        return fail(open_failure(err));
    }
    err = avformat_find_stream_info(in.ctx, nullptr);
    if (err < 0) {
        if (m_stop) return;
        if (watch.timed_out) return fail("no sound within " + seconds + " s");
        return fail("what it sends can't be read (" + av_error_text(err) + ")");
    }
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(in.ctx, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0) return fail("it sends no sound");
    if (!codec) return fail("its sound is in a format this game can't decode");

    Decoder dec;
    dec.ctx = avcodec_alloc_context3(codec);
    if (!dec.ctx) return fail("out of memory");
    if (avcodec_parameters_to_context(dec.ctx, in.ctx->streams[index]->codecpar) < 0 ||
        avcodec_open2(dec.ctx, codec, nullptr) < 0)
        return fail("its sound is in a format this game can't decode");
    const int rate = dec.ctx->sample_rate;
    if (rate <= 0) return fail("its sound has no sample rate");
    AVChannelLayout in_layout{};
    if (dec.ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || dec.ctx->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&in_layout, std::max(1, dec.ctx->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&in_layout, &dec.ctx->ch_layout);
    const int channels = in_layout.nb_channels >= 2 ? 2 : 1;
    AVChannelLayout out_layout{};
    av_channel_layout_default(&out_layout, channels);
    Resampler swr;
    err = swr_alloc_set_opts2(&swr.ctx, &out_layout, AV_SAMPLE_FMT_S16, rate, &in_layout, dec.ctx->sample_fmt,
                              rate, 0, nullptr);
    av_channel_layout_uninit(&in_layout);
    av_channel_layout_uninit(&out_layout);
    if (err < 0 || swr_init(swr.ctx) < 0) return fail("its sound can't be converted for playing");

    Packet packet;
    Frame frame;
    if (!packet.p || !frame.f) return fail("out of memory");
    // Hands what the decoder has ready to the stream; false once the player stops.
    auto drain = [&]() -> bool {
        while (avcodec_receive_frame(dec.ctx, frame.f) == 0) {
            const int room = swr_get_out_samples(swr.ctx, frame.f->nb_samples);
            AudioStream::Block block;
            block.rate = rate;
            block.channels = channels;
            block.samples.resize(static_cast<size_t>(std::max(room, 0)) * static_cast<size_t>(channels));
            uint8_t* out = reinterpret_cast<uint8_t*>(block.samples.data());
            const int got =
                swr_convert(swr.ctx, &out, room, const_cast<const uint8_t**>(frame.f->extended_data),
                            frame.f->nb_samples);
            av_frame_unref(frame.f);
            if (got <= 0) continue;
            block.samples.resize(static_cast<size_t>(got) * static_cast<size_t>(channels));
            if (!m_stream->push(std::move(block), m_stop)) return false;
            m_sounded = true;
            m_state = State::Playing;
        }
        return true;
    };

    while (!m_stop) {
        watch.deadline = Clock::now() + timeout;
        err = av_read_frame(in.ctx, packet.p);
        if (err < 0) break;
        if (packet.p->stream_index == index) {
            // A broken packet costs a moment of sound, not the station.
            if (avcodec_send_packet(dec.ctx, packet.p) == 0 && !drain()) {
                av_packet_unref(packet.p);
                return;
            }
        }
        av_packet_unref(packet.p);
    }
    if (m_stop) return;
    avcodec_send_packet(dec.ctx, nullptr);
    if (!drain()) return;
    if (m_state != State::Playing) {
        if (watch.timed_out) return fail("no sound within " + seconds + " s");
        return fail(err == AVERROR_EOF ? "it sends no sound"
                                       : "the sound broke off (" + av_error_text(err) + ")");
    }
    {
        std::lock_guard lock(m_mutex);
        if (err != AVERROR_EOF)
            m_failure = watch.timed_out ? "the sound stopped coming"
                                        : "the sound broke off (" + av_error_text(err) + ")";
    }
    m_state = State::Ended;
}

}  // namespace citybus
