#pragma once
// Sound that arrives while it plays, such as an internet radio station: a worker thread pushes
// blocks of PCM, a front end takes them as it plays them. A stream holds at most a few seconds;
// the worker waits while it is full. Streams are found by the clip name of the AudioSource that
// plays them, so a source plays a stream like any clip.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace citybus {

class AudioStream {
public:
    struct Block {
        int rate = 0;                  // samples a second, per channel
        int channels = 0;              // 1 or 2
        std::vector<int16_t> samples;  // interleaved
        double seconds() const;
    };

    explicit AudioStream(double capacity_seconds = 2);
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Worker side: adds a block, waiting while the stream is full. False (and nothing added) once
    // `stop` is set or the stream is closed; a block with no samples or a bad format is refused.
    bool push(Block block, const std::atomic<bool>& stop);
    // Player side: the oldest block, if one is waiting.
    bool pop(Block& out);
    void clear();
    // Wakes a waiting worker for good: every later push is refused.
    void close();

    double queued_seconds() const;
    uint64_t frames_pushed() const { return m_frames_pushed.load(); }

    // Names a stream for the front ends: a source whose clip is `clip` plays it. Replaces a stream
    // of the same name; detach drops the name (the stream lives on while someone holds it).
    static void attach(const std::string& clip, std::shared_ptr<AudioStream> stream);
    static void detach(std::string_view clip);
    static std::shared_ptr<AudioStream> find(std::string_view clip);

private:
    const double m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<Block> m_blocks;
    double m_queued = 0;
    bool m_closed = false;
    std::atomic<uint64_t> m_frames_pushed{0};
};

}  // namespace citybus
