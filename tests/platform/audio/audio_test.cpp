/*
 * Tests sound playback by running 0.02 s frames and reading back whether a source plays, where it
 * is in its clip and how loud it is heard. Clips live in a process-wide registry and the listener
 * volume is static, so the fixture resets both after each test. Sources refer to clips by name,
 * and a name that is not registered shows up when play() is called.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/scene_manager.h"

namespace citybus {
namespace {

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioClip::remove_all();  // the clip registry lasts the process; start from none
        AudioClip::add("door", 0.5f);
        AudioClip::add("engine", 0.5f, true);
        engine.create_object("ears").add_component<AudioListener>();
    }
    void TearDown() override {
        AudioClip::remove_all();
        // Without this, a volume of 0 left by one test would carry into whichever test runs next
        // in the process.
        AudioListener::set_volume(1);
    }
    void seconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / 0.02f)); i < n; ++i) engine.frame(0.02);
    }
    AudioSource& source(const char* clip) {
        AudioSource& s = engine.create_object(clip).add_component<AudioSource>();
        s.clip = clip;
        return s;
    }
    Engine engine;
};

// Both clips are 0.5 s long. Looping for 0.7 s wraps to 0.2; at pitch 2, 0.3 s of frames would
// play 0.6 s of sound, so the clip ends, and a finished source reads time 0. With the time scale
// at 0.1 the position still reaches 0.3.
TEST_F(AudioTest, PlaybackRunsWithFrameTimeAndStopsAtTheEndOfAClip) {
    struct Case {
        const char* what;
        const char* clip;
        bool loop;
        float pitch;
        float time_scale;
        float after;
        bool playing;
        float time;
    };
    const Case cases[] = {
        {"half way", "door", false, 1, 1, 0.3f, true, 0.3f},
        {"past the end", "door", false, 1, 1, 0.6f, false, 0},
        {"looping wraps", "door", true, 1, 1, 0.7f, true, 0.2f},
        {"double pitch ends in half the time", "door", false, 2, 1, 0.3f, false, 0},
        {"pitch 0 holds the sound", "door", false, 0, 1, 2, true, 0},
        {"the pause's slow motion does not slow sound", "door", false, 1, 0.1f, 0.3f, true, 0.3f},
        {"a clip's loop hint alone does not loop", "engine", false, 1, 1, 0.6f, false, 0},
    };
    for (const Case& c : cases) {
        AudioSource& s = source(c.clip);
        s.loop = c.loop;
        s.pitch = c.pitch;
        engine.time().time_scale = c.time_scale;
        s.play();
        EXPECT_TRUE(s.is_playing()) << c.what;
        seconds(c.after);
        EXPECT_EQ(s.is_playing(), c.playing) << c.what;
        EXPECT_NEAR(s.time(), c.time, 1e-3f) << c.what;
        engine.time().time_scale = 1;
        engine.destroy(s.object());
    }
}

TEST_F(AudioTest, PlayStopAndBadClips) {
    AudioSource& s = source("door");
    s.play();
    seconds(0.2f);
    s.play();  // restarts
    EXPECT_EQ(s.time(), 0.0f);
    s.stop();
    EXPECT_FALSE(s.is_playing());

    // Switching the object off stops the sound; playing it while off is refused.
    s.play();
    s.object().set_active(false);
    EXPECT_FALSE(s.is_playing());
    s.play();
    EXPECT_FALSE(s.is_playing());
    EXPECT_TRUE(engine.log().contains("AudioSource on 'door': can't play while switched off"));

    AudioSource& lost = source("horn");
    lost.play();
    EXPECT_FALSE(lost.is_playing());
    EXPECT_TRUE(engine.log().contains("AudioSource on 'horn': no clip named 'horn'"));
    // A negative length is refused, and the name stays unregistered.
    EXPECT_FALSE(AudioClip::add("bad", -1));
    EXPECT_FALSE(AudioClip::find("bad"));
}

TEST_F(AudioTest, PlayOnAwakeStartsEachTimeTheSourceGoesLive) {
    SceneObject& o = engine.create_object("radio");
    // The object is off while it is set up, so that clip, loop and playOnAwake are in place when
    // it goes live.
    o.set_active(false);
    AudioSource& s = o.add_component<AudioSource>();
    s.clip = "engine";
    s.loop = true;
    s.playOnAwake = true;
    o.set_active(true);
    EXPECT_TRUE(s.is_playing());
    o.set_active(false);
    o.set_active(true);
    // Switching off stops the sound, so playing here means it was started a second time.
    EXPECT_TRUE(s.is_playing());

    s.playOnAwake = false;
    o.set_active(false);
    o.set_active(true);
    EXPECT_FALSE(s.is_playing());
}

// The heard volume is the source's times the global one: 0.5 x 1 gives 0.5, and 0.5 x 0 gives 0.
// Global values above 1 are cut to 1, so 7 reads back as 1.
TEST_F(AudioTest, GlobalVolumeIsHeardAndSurvivesSceneLoads) {
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    AudioSource& s = source("engine");
    s.loop = true;
    s.volume = 0.5f;
    s.play();
    EXPECT_FLOAT_EQ(s.audible_volume(), 0.5f);

    AudioListener::set_volume(0);
    EXPECT_EQ(s.audible_volume(), 0.0f);
    AudioListener::set_volume(7);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::set_volume(NAN);
    EXPECT_EQ(AudioListener::volume(), 1.0f);

    // No live listener: nothing is heard (the promotional video mutes the game this way).
    AudioListener::active()->set_enabled(false);
    EXPECT_EQ(s.audible_volume(), 0.0f);

    // The sound switch's 0 outlives the scene that set it.
    engine.scenes().register_scene("Garage", []() -> BuildSteps { co_return; });
    engine.scenes().register_scene("GamePlay", []() -> BuildSteps { co_return; });
    engine.scenes().load_now("Garage");
    AudioListener::set_volume(0);
    engine.scenes().load_now("GamePlay");
    EXPECT_EQ(AudioListener::volume(), 0.0f);
}

}  // namespace
}  // namespace citybus
