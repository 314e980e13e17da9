#pragma once
// The decoding side of the video player: opens a file or an http(s) address with FFmpeg on a thread
// of its own, decodes the picture (never the sound) to RGBA frames and keeps a few of them ready for
// the main thread. A file that cannot be read, or an address that fails, ends in Failed with the
// reason; a stream that breaks off after its start simply ends there.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace citybus {

struct VideoFrame {
    double time = 0;      // seconds from the first frame
    double duration = 0;  // seconds it is shown
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Where a video comes from: a file path (or file:// address) or an http or https address.
struct VideoSourceCheck {
    bool ok = false;
    bool remote = false;
    std::string location;  // the path or the address to open
    std::string error;
};
VideoSourceCheck check_video_source(const std::string& url);

class VideoStream {
public:
    enum class State { Opening, Ready, Failed };
    static constexpr size_t kFramesAhead = 4;
    static constexpr int kMaxSide = 4096;  // larger pictures are refused
    static constexpr int kMaxOutputWidth = 1920;
    static constexpr int kMaxOutputHeight = 1080;
    static constexpr int kNetworkTimeoutMs = 15'000;  // no byte for this long ends a remote stream

    // Starts opening at once, on the stream's thread.
    explicit VideoStream(VideoSourceCheck source);
    ~VideoStream();  // stops the thread, also in the middle of a network read
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    // Ready once the first frame is decoded.
    State state() const;
    std::string error() const;
    int width() const;
    int height() const;
    double length() const;  // seconds, 0 when the container does not say

    // The last frame due at `clock` seconds, taking it and every earlier one off the queue; nothing
    // when no frame has come due since the last call.
    std::optional<VideoFrame> take_due(double clock);
    // The stream has no more frames: the decoder reached the end and every frame has been taken.
    bool ended() const;
    // Notes for the log (a stream that broke off), taken by the main thread.
    std::vector<std::string> take_notes();

private:
    void run();
    bool wait_for_room();
    void push(VideoFrame frame);
    void fail(std::string why);
    void note(std::string text);

    VideoSourceCheck m_source;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    State m_state = State::Opening;
    std::string m_error;
    int m_width = 0, m_height = 0;
    double m_length = 0;
    std::deque<VideoFrame> m_frames;
    bool m_at_end = false;
    std::vector<std::string> m_notes;
    std::thread m_thread;
};

}  // namespace citybus
