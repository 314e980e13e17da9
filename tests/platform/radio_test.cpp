// The internet radio against what this machine can serve: a sound file, and a small HTTP server on the
// loopback interface. Nothing here reaches beyond 127.0.0.1.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_stream.h"
#include "platform/kits/radio/radio_player.h"

namespace citybus::testing {
namespace {

namespace fs = std::filesystem;

// A 16-bit PCM WAV file's bytes: `seconds` of a 440 Hz tone.
std::string wav_bytes(int rate, int channels, float seconds, std::vector<int16_t>* samples_out = nullptr) {
    // The frame count is cut to a whole number and the channels are interleaved. The second
    // channel is the first one negated, so a stream that swapped or mixed the two would no longer
    // match.
    const int frames = static_cast<int>(rate * seconds);
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(
                static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / rate) * (c ? -1 : 1)));
    // WAV numbers are little-endian, so the bytes are written lowest first by shifting, whatever
    // the order in memory.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s.push_back(static_cast<char>(v & 0xff));
        s.push_back(static_cast<char>(v >> 8));
    };
    // Two bytes a sample: 3 seconds of mono at 22050 Hz give 66150 samples and 132300 bytes.
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::string w = "RIFF";
    // The RIFF size leaves out its own eight leading bytes: 36 bytes of header still follow it,
    // then the data, so 132336 for that example.
    u32(w, 36 + data);
    w += "WAVEfmt ";
    // The format block is 16 bytes long, and format 1 is uncompressed PCM.
    u32(w, 16);
    u16(w, 1);
    u16(w, static_cast<uint16_t>(channels));
    u32(w, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 176400 and 4 for stereo at 44100 Hz.
    u32(w, static_cast<uint32_t>(rate * channels * 2));
    u16(w, static_cast<uint16_t>(channels * 2));
    u16(w, 16);
    w += "data";
    u32(w, data);
    w.append(reinterpret_cast<const char*>(samples.data()), data);
    if (samples_out) *samples_out = samples;
    return w;
}

// A folder of this process, removed with all its contents at the end of the scope. The name
// depends on the process id alone, so two alive at once would share one folder and the first to go
// would empty it for both.
struct TempDir {
    TempDir() : path(fs::temp_directory_path() / ("citybus-radio-" + std::to_string(::getpid()))) {
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    // The name may lead into a subfolder, which must already exist. The temporary stream closes at
    // the end of its statement, so the bytes are written out before the path is returned.
    std::string file(const std::string& name, const std::string& bytes) const {
        fs::path p = path / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    fs::path path;
};

// Serves one body over HTTP on 127.0.0.1 to every request, and counts the connections.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string body, std::string type = "audio/wav")
        : m_body(std::move(body)), m_type(std::move(type)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads back which one, for
        // url().
        a.sin_port = 0;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_fd, 8);
        // Started last, when the socket already listens and the port is known. A client that
        // connects before the first accept waits in the queue.
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        // The order matters: the flag ends the loop, shutdown wakes a thread blocked in accept,
        // and only then can join return.
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    std::string url(const std::string& path = "/station") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // Counted at accept, before any request is read, so even a client that sends nothing shows up
    // here.
    int connections() const { return m_connections; }

private:
    // Takes one client at a time: the next one waits until the whole body has been sent or the
    // current client has hung up.
    void serve() {
        while (!m_stop) {
            int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            ++m_connections;
            std::string request;
            char buf[1024];
            // Reads up to the blank line that ends the request headers. The request is then
            // ignored, so every path gets the same body.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: " + m_type +
                                "\r\nContent-Length: " + std::to_string(m_body.size()) + "\r\n\r\n" + m_body;
            size_t sent = 0;
            while (sent < reply.size()) {
                // send may take only part of the reply, hence the loop. The radio can hang up in
                // the middle of a body; MSG_NOSIGNAL makes that an error return instead of a
                // SIGPIPE that would end the test process.
                ssize_t n = ::send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            ::close(c);
        }
    }
    std::string m_body, m_type;
    int m_fd = -1;
    int m_port = 0;
    // The flag and the counter are shared between the test's thread and the server's, so both are
    // atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// A radio on its object with its speaker and its tuning indicator, switched off until the test turns
// it on. Frames are 20 ms of game time; the worker runs in real time beside them.
struct RadioBench {
    RadioBench() {
        radio_object = &e.create_object("Radio");
        // Off before the player is added, so a test can fill in the stations before the radio
        // first comes on.
        radio_object->set_active(false);
        speaker = radio_object->add_component<AudioSource>();
        searching = &e.create_object("Tuning");
        radio = radio_object->add_component<RadioPlayer>();
        radio->speaker = speaker;
        radio->searching = *searching;
        radio->timeout = 5;
    }
    void frame() { e.frame(0.02); }
    // Frames until `done`, giving the worker real time; false after `seconds` of real time.
    bool until(const std::function<bool()>& done, double seconds = 10) {
        // The condition is tested before the clock and before a frame, so one that already holds
        // returns true at once. Tests also pass a condition that is never true, just to run frames
        // for that long, and ignore the result.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            frame();
            // Each 20 ms frame costs at least 2 ms of real time, so game time can run up to ten
            // times as fast as the worker's.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    int log_count(std::string_view text) {
        return static_cast<int>(e.log().count_containing(text));
    }
    // What the stream holds now, popped.
    std::vector<int16_t> take(int* rate = nullptr, int* channels = nullptr) {
        std::vector<int16_t> out;
        // Looked up anew on each call, because the clip can change with the station. Without a
        // stream the result is empty and rate and channels keep their old values; with several
        // blocks the last one sets them.
        auto s = AudioStream::find(radio->stream_clip());
        AudioStream::Block b;
        while (s && s->pop(b)) {
            if (rate) *rate = b.rate;
            if (channels) *channels = b.channels;
            out.insert(out.end(), b.samples.begin(), b.samples.end());
        }
        return out;
    }
    // Declared before the references, so it is destroyed after them.
    Engine e;
    SceneObject* radio_object;
    SceneObject* searching;
    Ref<AudioSource> speaker;
    Ref<RadioPlayer> radio;
};

TEST(AudioStream, HoldsAFewSecondsAndLetsAStoppedWorkerGo) {
    AudioStream s(0.5);
    std::atomic<bool> stop{false};
    // At 1000 Hz mono a frame is a millisecond, so 300 frames are 0.3 s.
    auto block = [](int frames) { return AudioStream::Block{1000, 1, std::vector<int16_t>(frames, 7)}; };
    // The limit is 0.5 s, yet the second block is taken at 0.3 s and brings the queue to 0.6 s: a
    // block may overshoot, and only the next one has to wait.
    EXPECT_TRUE(s.push(block(300), stop));
    EXPECT_TRUE(s.push(block(300), stop));  // full now: 0.6 s
    // Nine samples are three whole frames of three channels, so it is the channel count that is
    // refused, not a broken frame.
    EXPECT_FALSE(s.push({1000, 3, std::vector<int16_t>(9, 1)}, stop)) << "three channels";
    EXPECT_FALSE(s.push({1000, 1, {}}, stop)) << "nothing";
    EXPECT_NEAR(s.queued_seconds(), 0.6, 1e-9);
    // This push has to wait, so it gets its own thread. The pause lets it reach the wait before
    // the flag is raised; if it missed the flag, join would hang.
    std::thread worker([&] { EXPECT_FALSE(s.push(block(10), stop)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;  // the full stream's worker gives up when told to stop
    worker.join();
    // Lowered again, or the flag could refuse the push below.
    stop = false;
    AudioStream::Block out;
    ASSERT_TRUE(s.pop(out));
    EXPECT_EQ(out.samples.size(), 300u);
    EXPECT_TRUE(s.push(block(100), stop)) << "room again";
    // 300 + 300 + 100: refused and abandoned blocks are not counted.
    EXPECT_EQ(s.frames_pushed(), 700u);
    // 400 frames are still queued here, but after close nothing more can be popped.
    s.close();
    EXPECT_FALSE(s.push(block(10), stop));
    EXPECT_FALSE(s.pop(out));
}

TEST(RadioPlayer, PlaysAStationFromAFileWhileOn) {
    TempDir dir;
    std::vector<int16_t> tone;
    // Declared after the folder, so the radio is gone before its files are removed.
    RadioBench b;
    b.radio->stationFolder = dir.path.string();
    b.radio->stations = {dir.file("tone.wav", wav_bytes(22050, 1, 3, &tone))};
    b.radio_object->set_active(true);
    EXPECT_TRUE(b.searching->active_self()) << "tuning";
    ASSERT_TRUE(b.until([&] { return b.radio->onAir; }));
    EXPECT_FALSE(b.searching->active_self());
    EXPECT_TRUE(b.speaker->is_playing());
    EXPECT_EQ(b.speaker->clip, b.radio->stream_clip());
    ASSERT_TRUE(AudioClip::find(b.radio->stream_clip()));
    // Every sample comes through as it is in the file.
    std::vector<int16_t> heard;
    int rate = 0, channels = 0;
    // Popping empties the stream, so the pieces are gathered over many frames. Surplus samples
    // would also end the wait, but then fail the comparison with the tone.
    ASSERT_TRUE(b.until([&] {
        auto more = b.take(&rate, &channels);
        heard.insert(heard.end(), more.begin(), more.end());
        return heard.size() >= tone.size();
    }));
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(heard, tone);
    // Off: silent, the stream gone.
    b.radio_object->set_active(false);
    // No frame has run since the switch, so going off must take effect at once.
    EXPECT_FALSE(b.speaker->is_playing());
    EXPECT_FALSE(AudioStream::find(b.radio->stream_clip()));
    EXPECT_FALSE(b.searching->active_self());
}

TEST(RadioPlayer, PlaysAStationOverHttpAndKeepsTwoChannels) {
    std::vector<int16_t> tone;
    LoopbackServer server(wav_bytes(44100, 2, 3, &tone));
    RadioBench b;
    b.radio->stations = {server.url()};
    b.radio_object->set_active(true);
    ASSERT_TRUE(b.until([&] { return b.radio->onAir; })) << b.e.log().lines().size();
    std::vector<int16_t> heard;
    int rate = 0, channels = 0;
    ASSERT_TRUE(b.until([&] {
        auto more = b.take(&rate, &channels);
        heard.insert(heard.end(), more.begin(), more.end());
        return heard.size() >= tone.size();
    }));
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(heard, tone);
    // A short file ends: the station is off the air, and said so once.
    ASSERT_TRUE(b.until([&] { return !b.radio->onAir; }));
    // Goes on for a while so that a repeated message would have time to appear.
    b.until([] { return false; }, 0.2);
    EXPECT_EQ(b.log_count("Radio: station 1 (" + server.url() + ") went off the air"), 1);
    EXPECT_TRUE(b.searching->active_self());
}

TEST(RadioPlayer, AStationThatCantPlayIsSaidOncePerStationAndTheRadioStaysSilent) {
    TempDir dir;
    LoopbackServer server("this is no sound", "text/plain");
    // A port that nobody listens on: take one and let it go.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    // The port is read before the socket is closed; afterwards a connection to it is refused.
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
    ::close(probe);

    RadioBench b;
    b.radio->stationFolder = dir.path.string();
    b.radio->stations = {refused, (dir.path / "missing.mp3").string(), server.url("/text"),
                         dir.file("noise.mp3", std::string(4000, 'x'))};
    // In the order of the stations above, matched by index.
    const char* why[] = {"it can't be reached (Connection refused)", "there is nothing at that address",
                         "what it sends is not a sound this game can play",
                         "what it sends is not a sound this game can play"};
    b.radio_object->set_active(true);
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE(b.radio->stations[n]);
            const std::string said = "Radio: station " + std::to_string(n + 1) + " (" + b.radio->stations[n] +
                                     ") can't be played: " + why[n];
            // In the second round the line is already there, so this returns at once and the count
            // below is the real check.
            ASSERT_TRUE(b.until([&] { return b.log_count(said) == 1; }));
            b.until([] { return false; }, 0.1);
            EXPECT_EQ(b.log_count(said), 1);
            EXPECT_FALSE(b.radio->onAir);
            EXPECT_FALSE(b.speaker->is_playing());
            EXPECT_TRUE(b.searching->active_self());
            b.radio->nextStation();
            // The radio has moved on by now, so this gives the following station time to be tried
            // again. A repeated line would show in the counts.
            if (round == 1) b.until([] { return false; }, 0.3);  // tried again, not said again
        }
    }
    // Eight steps over four stations end at the first again, which shows the wrap from 3 to 0.
    EXPECT_EQ(b.radio->station, 0) << "round the list";
    EXPECT_EQ(b.log_count("can't be played"), 4);
}

TEST(RadioPlayer, SwitchedOffInTheFrameItCameOnItNeverCalls) {
    LoopbackServer server(wav_bytes(22050, 1, 3));
    RadioBench b;
    b.radio->stations = {server.url()};
    b.radio_object->set_active(true);
    // No frame runs between on and off. If switching on opened the connection by itself, the
    // server would count one.
    b.radio_object->set_active(false);
    b.until([] { return false; }, 0.3);
    EXPECT_EQ(server.connections(), 0);
    // The next-station operation while off only chooses.
    b.radio->stations.push_back(server.url("/second"));
    b.radio->nextStation();
    EXPECT_EQ(b.radio->station, 1);
    b.until([] { return false; }, 0.2);
    EXPECT_EQ(server.connections(), 0);
    b.radio_object->set_active(true);
    ASSERT_TRUE(b.until([&] { return b.radio->onAir; }));
    // Both stations are on this server, so a count of one means that only the chosen station was
    // called, and once.
    EXPECT_EQ(server.connections(), 1);
}

TEST(RadioPlayer, NextStationWhileOnTunesTheNextOne) {
    LoopbackServer first(wav_bytes(22050, 1, 5));
    // The sample rates differ so that the test can tell which station it hears.
    LoopbackServer second(wav_bytes(8000, 1, 5));
    RadioBench b;
    b.radio->stations = {first.url(), second.url()};
    b.radio_object->set_active(true);
    ASSERT_TRUE(b.until([&] { return b.radio->onAir; }));
    b.radio->nextStation();
    // One frame lets the change take hold; without it the wait below could be satisfied by the
    // first station still being on air.
    b.frame();
    EXPECT_FALSE(b.radio->onAir) << "tuning the next";
    ASSERT_TRUE(b.until([&] { return b.radio->onAir; }));
    EXPECT_EQ(second.connections(), 1);
    int rate = 0;
    // The first block popped must already have the new rate: samples left over from the first
    // station would show 22050.
    ASSERT_TRUE(b.until([&] { return !b.take(&rate).empty(); }));
    EXPECT_EQ(rate, 8000);
}

// Stations are web streams, or files of the station list's own folder: no name, link or stream leads
// the tuner to any other file of the machine.
TEST(RadioPlayer, OnlyWebStationsAndFilesOfTheListsFolderAreOpened) {
    TempDir dir;
    const std::string sound = wav_bytes(8000, 1, 6);  // longer than the stream holds: it stays on air
    const fs::path list = dir.path / "list";
    fs::create_directories(list / "inner");
    const std::string secret = dir.file("secret.wav", sound);
    const std::string tone = dir.file("list/tone.wav", sound);
    // The links lead out of the folder, up to its parent, and from a subfolder back inside. What
    // counts is where a path ends: up/list/tone.wav passes through the parent and plays, while
    // up/secret.wav is refused.
    fs::create_symlink(secret, list / "out.wav");
    fs::create_symlink(dir.path, list / "up");
    fs::create_symlink(tone, list / "inner" / "in.wav");
    ::mkfifo((list / "pipe.wav").c_str(), 0600);
    // A playlist whose piece is the file beside the list's folder.
    LoopbackServer playlist(
        "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nfile://" + secret + "\n#EXT-X-ENDLIST\n",
        "application/vnd.apple.mpegurl");

    const std::string outside = "it is a file outside the station list's folder";
    const std::string scheme = "only http and https stations, and files beside the station list, are played";
    struct Case {
        std::string station;
        std::string why;  // empty: it plays
    };
    // The numbers in the log follow this order. An ordinary open of the named pipe would wait for
    // a writer that never comes, so its refusal can't rest on reading from it.
    const std::vector<Case> cases = {
        {secret, outside},
        {"../secret.wav", outside},
        {(list / ".." / "secret.wav").string(), outside},
        {"out.wav", outside},
        {"up/secret.wav", outside},
        {"file://" + tone, scheme},
        {"concat:" + tone + "|" + tone, scheme},
        {"pipe:0", scheme},
        {"pipe.wav", "it is not a sound file"},
        {list.string(), "it is not a sound file"},
        {"http://", "it is not a valid http or https address"},
        {playlist.url("/list.m3u8"), "can't be played"},
        {"tone.wav", ""},
        {tone, ""},
        {"inner/in.wav", ""},
        {"up/list/tone.wav", ""},
    };
    RadioBench b;
    b.radio->stationFolder = list.string();
    for (const Case& c : cases) b.radio->stations.push_back(c.station);
    b.radio_object->set_active(true);
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.station);
        const std::string said = "Radio: station " + std::to_string(n + 1) + " (" + c.station + ") ";
        if (c.why.empty()) {
            ASSERT_TRUE(b.until([&] { return b.radio->onAir; }));
        } else {
            // Counts any line about this station, whatever it says; the check after it looks at
            // the reason.
            ASSERT_TRUE(b.until([&] { return b.log_count(said) == 1; }, 5));
            // For the playlist the expected text stops after the colon, so any reason will do. The
            // other cases must give theirs word for word.
            EXPECT_EQ(b.log_count(said + "can't be played: " + (c.why == "can't be played" ? "" : c.why)), 1)
                << b.e.log().lines().back().text;
            EXPECT_FALSE(b.radio->onAir);
        }
        b.radio->nextStation();
        // The last four stations all play in a row, so the radio must leave the old one before the
        // next check of onAir, or that check would pass on the old station.
        b.frame();
    }
}

TEST(RadioPlayer, WithNoStationsItSaysSoOnce) {
    RadioBench b;
    b.radio_object->set_active(true);
    b.frame();
    b.frame();
    // With an empty list there is no next station to wrap to, and the call must still return
    // normally.
    b.radio->nextStation();
    b.radio_object->set_active(false);
    b.radio_object->set_active(true);
    b.frame();
    // Two frames, a next-station call and a switch off and on have each had the chance to repeat
    // the message.
    EXPECT_EQ(b.log_count("Radio: no stations to play"), 1);
    EXPECT_FALSE(b.radio->onAir);
}

}  // namespace
}  // namespace citybus::testing
