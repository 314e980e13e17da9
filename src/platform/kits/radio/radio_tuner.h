#pragma once
// One station being played: a worker thread opens the stream address with FFmpeg (libavformat),
// decodes its sound (libavcodec), turns it into 16-bit PCM of at most two channels (libswresample)
// and pushes it into an AudioStream. The main thread reads the state; nothing here logs.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/audio_stream.h"

namespace citybus {

// What the tuner opens for a station: an http or https address, or a regular file inside the station
// list's own folder, named by its real path (so no "../" and no symbolic link leads out of it).
// Everything else (other protocols, files elsewhere, pipes and devices) is refused with the reason.
struct RadioSource {
    bool ok = false;
    bool remote = false;
    std::string location;  // what FFmpeg opens
    std::string error;     // why not, in plain words
};
RadioSource check_radio_station(const std::string& address, const std::string& folder);

class RadioTuner {
public:
    enum class State { Tuning, Playing, Failed, Ended };

    // Starts the worker at once. `folder` is the only place a station may be a file of; relative
    // names are taken from there. `timeout_seconds` bounds the wait for the station to answer and
    // for each read after that.
    RadioTuner(std::string address, const std::string& folder, double timeout_seconds,
               double buffer_seconds = 2);
    // Stops the worker and waits for it.
    ~RadioTuner();
    RadioTuner(const RadioTuner&) = delete;
    RadioTuner& operator=(const RadioTuner&) = delete;

    // Asks the worker to stop; it lets go of the network promptly, without waiting here.
    void request_stop();
    // The worker has returned (joining is then immediate).
    bool finished() const { return m_finished.load(); }

    State state() const { return m_state.load(); }
    // Sound has come (it may have ended since: a short stream ends before anyone looks).
    bool sounded() const { return m_sounded.load(); }
    // Why the station failed, in plain words (empty unless Failed).
    std::string failure() const;
    const std::string& address() const { return m_address; }
    const std::shared_ptr<AudioStream>& stream() const { return m_stream; }

private:
    void run();
    void fail(std::string why);

    const std::string m_address;
    RadioSource m_source;
    const double m_timeout;
    std::shared_ptr<AudioStream> m_stream;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<State> m_state{State::Tuning};
    std::atomic<bool> m_sounded{false};
    mutable std::mutex m_mutex;
    std::string m_failure;
    std::thread m_thread;
};

}  // namespace citybus
