#pragma once
// The decoding side of the video player: opens a file or an http(s) address with FFmpeg on a thread
// of its own, decodes the picture (never the sound) to RGBA frames and keeps a few of them ready for
// the main thread. A file that cannot be read, or an address that fails, ends in Failed with the
// reason; a stream that breaks off after its start simply ends there.

#include <cstdint>
#include <memory>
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
    static constexpr double kDefaultTimeoutSeconds = 15;

    // Starts opening at once, on the stream's thread. The source gets `timeout_seconds` to open and
    // show its first frame, and as long again for every read after that.
    explicit VideoStream(VideoSourceCheck source, double timeout_seconds = kDefaultTimeoutSeconds);
    // Tells the thread to stop and returns at once: a thread that has already ended is joined, one
    // still held in an open or a read lets go of the stream on its own and ends then.
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    // Ready once the first frame is decoded; Failed also when the source has kept silent past its
    // time, even while the thread is still held by the system in an open that nothing interrupts
    // (a named pipe with no writer).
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
    // What the thread works on; it holds its own share, so it may outlive the stream.
    struct Worker;
    std::shared_ptr<Worker> m_worker;
    std::thread m_thread;
};

}  // namespace citybus
