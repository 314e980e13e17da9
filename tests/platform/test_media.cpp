/*
 * Produces image and video bytes with real encoders. The two picture makers fill a pixel buffer
 * through solid() and encode it in memory. The clip maker encodes synthetic frames with FFmpeg
 * into a file, closes it, and returns its content through read_file().
 */
#include "test_media.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}
#include <stb_image_write.h>
#include <webp/encode.h>

#include <fstream>
#include <sstream>

namespace citybus::testing {

namespace {

// Rows are packed without padding, so both encoders are given a stride of width * 4; a 2 by 3
// picture takes 24 bytes.
std::vector<uint8_t> solid(int w, int h, Rgba c) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return px;
}

}  // namespace

std::string make_png(int width, int height, Rgba colour) {
    std::vector<uint8_t> px = solid(width, height, colour);
    std::string out;
    // The callback appends, so the result is right however many pieces the encoder delivers.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
        },
        &out, width, height, 4, px.data(), width * 4);
    return out;
}

std::string make_webp(int width, int height, Rgba colour) {
    std::vector<uint8_t> px = solid(width, height, colour);
    uint8_t* data = nullptr;
    // The encoder allocates the output buffer; its bytes are copied into the string before
    // WebPFree releases it.
    size_t size = WebPEncodeLosslessRGBA(px.data(), width, height, width * 4, &data);
    std::string out(reinterpret_cast<const char*>(data), size);
    WebPFree(data);
    return out;
}

std::string make_clip(const std::string& path, const ClipShape& shape) {
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "mp4", path.c_str()) < 0) return {};
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = avformat_new_stream(fmt, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = shape.width;
    enc->height = shape.height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, shape.fps};
    enc->framerate = AVRational{shape.fps, 1};
    // Key frames come at most 5 frames apart, so the default clip of 10 has more than one.
    enc->gop_size = 5;
    enc->bit_rate = 400000;
    // Such containers keep the codec's setup data in their own header; the flag has to be set
    // before the encoder is opened.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    std::string bytes;
    // The steps run in order and stop at the first failure; the result then stays empty and the
    // frees at the end still run.
    if (avcodec_open2(enc, codec, nullptr) == 0 &&
        avcodec_parameters_from_context(stream->codecpar, enc) >= 0 &&
        avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0) {
        // Only a request: writing the header may change the stream's time base, which is why each
        // packet is rescaled later.
        stream->time_base = enc->time_base;
        AVDictionary* opts = nullptr;
        if (shape.faststart) av_dict_set(&opts, "movflags", "+faststart", 0);
        bool ok = avformat_write_header(fmt, &opts) >= 0;
        av_dict_free(&opts);
        AVFrame* frame = av_frame_alloc();
        frame->format = enc->pix_fmt;
        frame->width = shape.width;
        frame->height = shape.height;
        av_frame_get_buffer(frame, 0);
        AVPacket* pkt = av_packet_alloc();
        // Takes every packet the encoder has ready, as one frame in need not mean one packet out.
        // If the muxer chose 1/10240 at 10 fps, timestamp 3 would become 3072.
        auto drain = [&] {
            while (avcodec_receive_packet(enc, pkt) == 0) {
                if (pkt->duration <= 0) pkt->duration = 1;  // one frame, in the encoder's time base
                av_packet_rescale_ts(pkt, enc->time_base, stream->time_base);
                pkt->stream_index = stream->index;
                av_interleaved_write_frame(fmt, pkt);
            }
        };
        uint32_t grain = 1;
        for (int i = 0; ok && i < shape.frames; ++i) {
            av_frame_make_writable(frame);
            // Integer division: 5 frames give 2 red and 3 blue.
            bool red = i < shape.frames / 2;
            // Red is Y 81 U 90 V 240, blue Y 41 U 240 V 110 (BT.601, studio range).
            uint8_t y = red ? 81 : 41, u = red ? 90 : 240, v = red ? 240 : 110;
            // A faint grain that differs in every frame, so each frame is coded in full.
            for (int row = 0; row < shape.height; ++row)
                for (int col = 0; col < shape.width; ++col) {
                    // The state runs on from frame to frame, so the pattern does not repeat per
                    // frame. Three bits of it add 0 to 7, so red's luma lies between 81 and 88.
                    grain = grain * 1103515245u + 12345u;
                    frame->data[0][row * frame->linesize[0] + col] =
                        static_cast<uint8_t>(y + ((grain >> 16) & 7));
                }
            // Chroma planes have half the size each way, 32 by 24 for the default clip. Rows are
            // found by linesize, which may be wider than the picture.
            for (int row = 0; row < shape.height / 2; ++row) {
                std::fill_n(frame->data[1] + row * frame->linesize[1], shape.width / 2, u);
                std::fill_n(frame->data[2] + row * frame->linesize[2], shape.width / 2, v);
            }
            frame->pts = i;
            if (avcodec_send_frame(enc, frame) < 0) ok = false;
            drain();
        }
        // A null frame tells the encoder that input has ended, so the drain after it gets the
        // packets still held back.
        avcodec_send_frame(enc, nullptr);
        drain();
        if (ok) av_write_trailer(fmt);
        av_packet_free(&pkt);
        av_frame_free(&frame);
        avio_closep(&fmt->pb);
        // Read only after the trailer is written and the file closed, or the end of the clip could
        // be missing.
        if (ok) bytes = read_file(path);
    }
    avcodec_free_context(&enc);
    avformat_free_context(fmt);
    return bytes;
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace citybus::testing
