/*
 * A bounded queue between one side that pushes PCM blocks and another that pops them, measured in
 * seconds of sound and not in blocks. One mutex guards the queue, its length and the closed flag,
 * and m_room wakes a waiting push() when space appears or the stream closes. A separate registry
 * with its own mutex maps clip names to streams.
 */
#include "platform/audio/audio_stream.h"

#include <chrono>
#include <map>

namespace citybus {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<AudioStream>, std::less<>> streams;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

// Samples count all channels together: 88200 stereo samples at 44100 a second last 1 second.
double AudioStream::Block::seconds() const {
    if (rate <= 0 || channels <= 0) return 0;
    return static_cast<double>(samples.size()) / channels / rate;
}

AudioStream::AudioStream(double capacity_seconds) : m_capacity(capacity_seconds > 0 ? capacity_seconds : 2) {}

bool AudioStream::push(Block block, const std::atomic<bool>& stop) {
    if (block.samples.empty() || block.rate <= 0 || block.channels < 1 || block.channels > 2 ||
        block.samples.size() % static_cast<size_t>(block.channels) != 0)
        return false;
    std::unique_lock lock(m_mutex);
    // A short wait at a time, so a stop request is seen even if nobody wakes us.
    while (!m_closed && !stop.load() && m_queued >= m_capacity)
        m_room.wait_for(lock, std::chrono::milliseconds(20));
    if (m_closed || stop.load()) return false;
    // Fullness is tested before adding, so the queue can pass its capacity by up to one block:
    // with a capacity of 2, a block of 0.5 joining 1.9 makes 2.4.
    m_queued += block.seconds();
    m_frames_pushed += block.samples.size() / static_cast<size_t>(block.channels);
    m_blocks.push_back(std::move(block));
    return true;
}

bool AudioStream::pop(Block& out) {
    std::lock_guard lock(m_mutex);
    if (m_blocks.empty()) return false;
    out = std::move(m_blocks.front());
    m_blocks.pop_front();
    // Setting exactly 0 on an empty queue stops rounding errors from building up over many blocks.
    m_queued = m_blocks.empty() ? 0 : std::max(0.0, m_queued - out.seconds());
    m_room.notify_all();
    return true;
}

void AudioStream::clear() {
    std::lock_guard lock(m_mutex);
    m_blocks.clear();
    m_queued = 0;
    m_room.notify_all();
}

void AudioStream::close() {
    std::lock_guard lock(m_mutex);
    // Nothing sets this back, so a closed stream can't be reused; clear() empties the queue but
    // leaves it open.
    m_closed = true;
    m_blocks.clear();
    m_queued = 0;
    m_room.notify_all();
}

double AudioStream::queued_seconds() const {
    std::lock_guard lock(m_mutex);
    return m_queued;
}

void AudioStream::attach(const std::string& clip, std::shared_ptr<AudioStream> stream) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.streams[clip] = std::move(stream);
}

void AudioStream::detach(std::string_view clip) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.streams.find(clip); it != r.streams.end()) r.streams.erase(it);
}

// The caller gets shared ownership, so the stream outlives a detach() that comes right after.
std::shared_ptr<AudioStream> AudioStream::find(std::string_view clip) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.streams.find(clip);
    return it == r.streams.end() ? nullptr : it->second;
}

}  // namespace citybus
