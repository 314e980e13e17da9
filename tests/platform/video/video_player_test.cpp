/*
 * Plays short clips through VideoPlayer from files, a local test server and a named pipe, and
 * checks pictures, timing, events and error texts. The fixture writes a one-second clip that
 * starts red and turns blue, and a watcher on the same object counts the player's events. Loading
 * and decoding run on other threads, so the tests keep running engine frames with a little real
 * time in between until a count or a state changes. Stopping or switching off must end that work
 * without an event.
 */
#include "platform/video/video_player.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "../test_media.h"
#include "../web/real_time.h"
#include "../web/test_http_server.h"
#include "platform/render/texture.h"

namespace citybus::testing {
namespace {

// Listens to a player's events.
class Watcher : public Behaviour<Watcher> {
public:
    static void describe(Describe<Watcher>&) {}
    int prepared = 0, ended = 0, errors = 0;
    void watch(VideoPlayer& p) {
        p.prepareCompleted.add(*this, [this](VideoPlayer&) { ++prepared; });
        p.loopPointReached.add(*this, [this](VideoPlayer&) { ++ended; });
        p.errorReceived.add(*this, [this](VideoPlayer&) { ++errors; });
    }
};

// Pixels are packed with red in the top byte and blue in bits 8 to 15: 0xFF0000FF gives red 255
// and blue 0. The limits are loose because video compression shifts colours.
bool reddish(uint32_t c) { return (c >> 24) > 200 && ((c >> 8) & 0xFF) < 70; }
bool bluish(uint32_t c) { return (c >> 24) < 70 && ((c >> 8) & 0xFF) > 200; }

class VideoPlayerTest : public ::testing::Test {
protected:
    VideoPlayerTest() {
        SceneObject& o = engine.create_object("Screen");
        player = &o.add_component<VideoPlayer>();
        watcher = &o.add_component<Watcher>();
        watcher->watch(*player);
        clip_path = dir.file("clip.mp4");
        // make_clip writes the file and also returns its bytes, which the tests serve over HTTP or
        // cut short.
        clip = make_clip(clip_path);
    }
    uint32_t centre() const {
        // The texture must exist, so this is for use once the player is prepared.
        const Texture& t = *player->texture();
        return t.pixel(t.width() / 2, t.height() / 2);
    }
    Engine engine;
    TempDir dir;
    VideoPlayer* player = nullptr;
    Watcher* watcher = nullptr;
    std::string clip_path;
    std::string clip;
};

TEST_F(VideoPlayerTest, PlaysAFileFromItsFirstFrameToItsEnd) {
    ASSERT_FALSE(clip.empty());
    player->url = clip_path;
    player->Prepare();
    EXPECT_TRUE(player->isPreparing());
    ASSERT_TRUE(run_until(engine, [&] { return player->isPrepared(); }));
    EXPECT_EQ(watcher->prepared, 1);
    ASSERT_TRUE(player->texture());
    EXPECT_EQ(player->width(), 64);
    EXPECT_EQ(player->height(), 48);
    EXPECT_TRUE(reddish(centre())) << std::hex << centre();
    EXPECT_NEAR(player->length(), 1.0, 0.05);
    // Half a second of frames without Play: a prepared player must stay at time 0.
    run_frames(engine, 30);
    EXPECT_FALSE(player->isPlaying());  // prepared only
    EXPECT_EQ(player->time(), 0);

    player->Play();
    bool saw_blue = false;
    ASSERT_TRUE(run_until(engine, [&] {
        saw_blue = saw_blue || bluish(centre());
        return watcher->ended > 0;
    }));
    EXPECT_TRUE(saw_blue);
    EXPECT_GE(player->time(), 1.0 - 1e-6);  // never before the film's own length
    EXPECT_FALSE(player->isPlaying());
    // More frames after the end show that the end is told once.
    run_frames(engine, 10);
    EXPECT_EQ(watcher->ended, 1);
    EXPECT_EQ(watcher->prepared, 1);
    EXPECT_EQ(watcher->errors, 0);
}

TEST_F(VideoPlayerTest, PlayPreparesFirstAndStreamsFromAWebAddress) {
    TestHttpServer server;
    server.answer("/promo.mp4", 200, "video/mp4", clip);
    player->url = server.url("/promo.mp4");
    player->Play();
    // Waiting for an error as well as the end lets a failed load report its text at once instead
    // of running into the time limit.
    ASSERT_TRUE(run_until(engine, [&] { return watcher->ended > 0 || watcher->errors > 0; }));
    EXPECT_EQ(watcher->errors, 0) << player->error();
    EXPECT_EQ(watcher->prepared, 1);
    EXPECT_EQ(watcher->ended, 1);
    EXPECT_TRUE(bluish(centre()));
}

TEST_F(VideoPlayerTest, SourcesThatCannotBePlayedFailWithALogLine) {
    ClipShape front;
    front.faststart = true;
    std::string indexed_at_end = clip;  // the muxer writes the index after the frames
    // With the index at the end, keeping two thirds of the file loses it, so the file cannot even
    // be opened.
    write_file(dir.file("cut.mp4"), indexed_at_end.substr(0, indexed_at_end.size() * 2 / 3));
    write_file(dir.file("noise.mp4"), std::string(5000, '\x5a'));
    write_file(dir.file("empty.mp4"), "");
    write_file(dir.file("picture.mp4"), make_png(8, 8, {1, 2, 3, 255}));
    TestHttpServer server;
    server.answer("/gone.mp4", 404, "text/html", "no");

    // Each address is paired with a piece of the expected error. The refused schemes have their
    // own text, which tells them from an address that was tried and failed to open.
    std::vector<std::pair<std::string, std::string>> cases = {
        {dir.file("cut.mp4"), "cannot open"},
        {dir.file("noise.mp4"), "cannot open"},
        {dir.file("empty.mp4"), "cannot open"},
        {dir.file("picture.mp4"), "cannot open"},
        {dir.file("missing.mp4"), "cannot open"},
        {server.url("/gone.mp4"), "cannot open"},
        {"", "no address"},
        {"ftp://127.0.0.1/clip.mp4", "only files and http or https"},
        {"concat:" + clip_path + "|" + clip_path, "only files and http or https"},
        {"pipe:0", "only files and http or https"},
        {"data:video/mp4;base64,AAAA", "only files and http or https"},
        {"file://relative/clip.mp4", "absolute path"},
        {"http://", "not a valid http or https address"},
    };
    for (const auto& [url, why] : cases) {
        engine.log().clear();
        watcher->errors = 0;
        player->url = url;
        player->Prepare();
        ASSERT_TRUE(run_until(engine, [&] { return watcher->errors > 0; })) << url;
        // prepared is not reset between cases, so it must stay 0 through the whole list.
        EXPECT_EQ(watcher->prepared, 0) << url;
        EXPECT_FALSE(player->isPrepared()) << url;
        EXPECT_NE(player->error().find(why), std::string::npos) << url << ": " << player->error();
        ASSERT_EQ(engine.log().written(), 1u) << url;
        EXPECT_TRUE(engine.log().lines()[0].text.starts_with("Video: cannot play "))
            << engine.log().lines()[0].text;
        run_frames(engine, 3);
        EXPECT_EQ(watcher->errors, 1) << url;  // told once
    }
}

TEST_F(VideoPlayerTest, AFilmCutOffAfterItsStartPlaysWhatIsThereAndEnds) {
    ClipShape shape;
    // With the index in front, the first third of the file still opens, and the missing frames
    // count as the end and not as an error.
    shape.faststart = true;
    shape.frames = 20;
    std::string whole = make_clip(dir.file("front.mp4"), shape);
    ASSERT_FALSE(whole.empty());
    write_file(dir.file("cut.mp4"), whole.substr(0, whole.size() / 3));
    player->url = dir.file("cut.mp4");
    player->Play();
    ASSERT_TRUE(run_until(engine, [&] { return watcher->ended > 0 || watcher->errors > 0; }));
    EXPECT_EQ(watcher->prepared, 1);
    EXPECT_EQ(watcher->ended, 1);
    EXPECT_EQ(watcher->errors, 0) << player->error();
    EXPECT_LT(player->time(), 1.9);  // ended before the whole film's two seconds
}

TEST_F(VideoPlayerTest, StopAndSwitchingOffEndEverythingQuietly) {
    TestHttpServer server;
    server.answer("/stall.mp4", HttpAnswer{200, "video/mp4", clip, 0, true});
    player->url = server.url("/stall.mp4");
    player->Prepare();
    // Waits until the request has reached the server, so that Stop meets a read under way and not
    // one still to begin.
    ASSERT_TRUE(run_until(engine, [&] { return server.hits("/stall.mp4") > 0; }));
    player->Stop();  // in the middle of a network read
    EXPECT_FALSE(player->isPreparing());

    player->url = clip_path;
    player->Play();
    ASSERT_TRUE(run_until(engine, [&] { return player->isPlaying(); }));
    player->object().set_active(false);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isPrepared());
    player->object().set_active(true);
    // 90 frames are 1.5 s, longer than the clip. A player that resumed by itself when switched on
    // would have reached the end by now.
    run_frames(engine, 90);
    EXPECT_EQ(watcher->ended, 0);
    EXPECT_EQ(watcher->errors, 0);
}

// A named pipe that nobody writes to holds an open of it in the system, where no interrupt reaches.
// Letting it go (a writer comes and goes) frees every thread still held, so none outlives the test.
class SilentPipe {
public:
    explicit SilentPipe(std::string path) : m_path(std::move(path)) { ::mkfifo(m_path.c_str(), 0600); }
    ~SilentPipe() {
        // Opened for writing without blocking, a pipe with no reader fails at once with ENXIO, and
        // there is nobody to free. With a reader held in its open, this succeeds and lets that
        // open return; the pause gives it time to do so before the writer is gone.
        int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::close(fd);
        }
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

TEST_F(VideoPlayerTest, ASourceHeldInTheSystemFailsInTimeAndStoppingNeverWaitsForIt) {
    // Declared before the pipe: its wait (if Stop blocked) ends once the pipe lets its reader go.
    std::future<void> stopping;
    SilentPipe pipe(dir.file("pipe.mp4"));
    player->timeout = 0.5f;
    player->url = pipe.path();
    player->Prepare();
    ASSERT_TRUE(run_until(
        engine, [&] { return watcher->errors > 0; }, 5));
    EXPECT_NE(player->error().find("no answer within 0.5 s"), std::string::npos) << player->error();
    EXPECT_TRUE(engine.log().contains("Video: cannot play " + pipe.path() + ": no answer within 0.5 s"));

    // Stopped while its thread is still held: the main thread goes on within a frame or two.
    player->Prepare();
    run_frames(engine, 2);
    // Run on another thread so that a Stop that blocks fails the test after 2 s instead of holding
    // up this thread.
    stopping = std::async(std::launch::async, [&] { player->Stop(); });
    ASSERT_EQ(stopping.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_FALSE(player->isPreparing());

    // And it plays again at once.
    player->url = clip_path;
    player->Play();
    ASSERT_TRUE(run_until(engine, [&] { return player->isPlaying(); }));
}

}  // namespace
}  // namespace citybus::testing
