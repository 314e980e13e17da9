/*
 * Checks a station address, then opens, decodes and resamples it on one worker thread per tuner.
 * check_radio_station runs in the constructor; a refused address ends in Failed with no thread,
 * otherwise run goes from opening the source through the decoder and converter to blocks pushed
 * into the shared AudioStream. Other threads see progress through atomics, and the failure text
 * through a mutex. Stopping is a flag that the read loop, the push and FFmpeg's interrupt callback
 * are all given, and the destructor sets it before joining.
 */
#include "platform/kits/radio/radio_tuner.h"

#include <algorithm>
#include <cctype>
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

#include "platform/web/web_request.h"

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
        // Stop is tested first, so a tuner told to stop isn't also marked as timed out; run words
        // its failure by that mark.
        if (w->stop->load()) return 1;
        if (Clock::now() > w->deadline) {
            w->timed_out = true;
            return 1;
        }
        return 0;
    }
};

// These owners free their FFmpeg object on whichever return run takes. The free functions accept a
// null pointer, so an allocation or open that failed needs no special case.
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

RadioSource check_radio_station(const std::string& address, const std::string& folder) {
    namespace fs = std::filesystem;
    RadioSource s;
    auto refuse = [&s](std::string why) {
        s.error = std::move(why);
        return s;
    };
    if (address.empty()) return refuse("there is nothing at that address");
    std::string scheme;
    // A colon ends a scheme only before the first slash: "music/a:b.mp3" has its colon at 7 and
    // its slash at 5, so it is a file name. With no slash, find gives npos, the largest value, so
    // "a:b.mp3" is taken to have the scheme "a" and is refused.
    if (size_t colon = address.find(':'); colon != std::string::npos && colon < address.find('/')) {
        scheme = address.substr(0, colon);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return std::tolower(c); });
    }
    if (scheme == "http" || scheme == "https") {
        if (!is_web_address(address)) return refuse("it is not a valid http or https address");
        s.ok = s.remote = true;
        s.location = address;
        return s;
    }
    if (!scheme.empty())
        return refuse("only http and https stations, and files beside the station list, are played");
    if (address.find('\0') != std::string::npos) return refuse("it is not a file name");
    std::error_code ec;
    if (folder.empty())
        return refuse("it is a file, and this radio has no station list folder to play files from");
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return refuse("the station list's folder can't be read");
    fs::path path(address);
    if (path.is_relative()) path = root / path;
    // The real path: "..", "." and every symbolic link resolved, as far as the path exists.
    const fs::path real = fs::weakly_canonical(path, ec);
    if (ec) return refuse("there is nothing at that address");
    // Compares whole path elements, so with the root /a/radio the file /a/radio2/x.mp3 is refused,
    // though its text begins the same. The root has to be canonical too, or a link in its own path
    // would make a good file mismatch.
    if (std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first != root.end())
        return refuse("it is a file outside the station list's folder");
    const fs::file_status status = fs::status(real, ec);
    if (ec || !fs::exists(status)) return refuse("there is nothing at that address");
    if (!fs::is_regular_file(status)) return refuse("it is not a sound file");
    s.ok = true;
    s.location = "file:" + real.string();  // the file reader and no other, whatever the name holds
    return s;
}

RadioTuner::RadioTuner(std::string address, const std::string& folder, double timeout_seconds,
                       double buffer_seconds)
    : m_address(std::move(address)),
      m_source(check_radio_station(m_address, folder)),
      m_timeout(timeout_seconds > 0 ? timeout_seconds : 8),
      m_stream(std::make_shared<AudioStream>(buffer_seconds)) {
    quiet_ffmpeg();
    // A station that may not be played, or a file that isn't there, fails at once, not whenever the
    // worker gets to it.
    if (!m_source.ok) {
        fail(m_source.error);
        // No worker will set this, and RadioPlayer drops a stopped tuner only once it is finished.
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

// The text is stored before the state, so a thread that reads Failed finds the reason already
// there.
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
    // Declared before the demuxer and so destroyed after it: closing the input can still call the
    // interrupt callback with this address.
    Watch watch{&m_stop, Clock::now() + timeout};

    Demuxer in;
    // Allocated by hand because the callback must be in place before the open, which may already
    // block.
    in.ctx = avformat_alloc_context();
    if (!in.ctx) return fail("out of memory");
    in.ctx->interrupt_callback = {&Watch::interrupt, &watch};
    AVDictionary* options = nullptr;
    // FFmpeg takes this in microseconds: 8 s becomes 8000000.
    av_dict_set(&options, "rw_timeout", std::to_string(static_cast<int64_t>(m_timeout * 1e6)).c_str(), 0);
    av_dict_set(&options, "user_agent", "citybus radio", 0);
    // Nothing a station sends (a redirect, a playlist) can make the tuner open anything else.
    av_dict_set(&options, "protocol_whitelist", m_source.remote ? "http,https,tcp,tls" : "file", 0);
    int err = avformat_open_input(&in.ctx, m_source.location.c_str(), nullptr, &options);
    // The open leaves the options it did not use in the dictionary, which is still ours to free.
    av_dict_free(&options);
    if (err < 0) {
        // A stop isn't a failure: run returns with the state as it stands.
        if (m_stop) return;
        if (watch.timed_out) return fail("no answer within " + seconds + " s");
        return fail(open_failure(err));
    }
    // Still under the deadline set at the top, so opening and probing share one timeout.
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
    // A decoder may know the channel count but not the order, or neither; the converter needs a
    // full layout, so the default one for the count is used, with at least one channel.
    if (dec.ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || dec.ctx->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&in_layout, std::max(1, dec.ctx->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&in_layout, &dec.ctx->ch_layout);
    // Mono stays mono and more is mixed down: 6 channels become 2.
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
            // An upper bound, as the converter may hold samples back. The block is sized for it
            // and cut to the count really converted: room 1200 and got 1152 in stereo go from 2400
            // to 2304 samples.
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
        // Renewed for each read, so the timeout limits a silence and not the length of the
        // broadcast.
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
    // A null packet tells the decoder that the input is over, and the drain after it collects the
    // frames it still held.
    avcodec_send_packet(dec.ctx, nullptr);
    if (!drain()) return;
    // Only drain sets Playing, so here not one block got through and the station counts as failed
    // rather than ended.
    if (m_state != State::Playing) {
        if (watch.timed_out) return fail("no sound within " + seconds + " s");
        return fail(err == AVERROR_EOF ? "it sends no sound"
                                       : "the sound broke off (" + av_error_text(err) + ")");
    }
    {
        // An input that simply ran out leaves the text empty; RadioPlayer words its log line by
        // that. The text is again set before the state.
        std::lock_guard lock(m_mutex);
        if (err != AVERROR_EOF)
            m_failure = watch.timed_out ? "the sound stopped coming"
                                        : "the sound broke off (" + av_error_text(err) + ")";
    }
    m_state = State::Ended;
}

}  // namespace citybus
