/*
 * Checks the desktop sound in two halves, compiled only when CITYBUS_HAS_DESKTOP is set. The
 * ClipSynth tests look at the clips themselves, their samples and their registration, and need no
 * audio device. The Player tests put sources in an Engine and compare what AudioPlayer reports
 * about its voices with the state of those sources. The path there is one way: a source changes,
 * the engine runs a frame, then audio.update carries the change to a voice.
 */
#if CITYBUS_HAS_DESKTOP
#include "app/desktop/audio_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/desktop/clip_synth.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_names.h"

namespace citybus {
namespace {

// Loudness and edges are measured on 16-bit samples, whose full scale is 32767: the peak must pass
// about 76 % of it and the rms about 4.6 %.
TEST(ClipSynth, EveryGameClipIsMadeAudibleAndOfItsLength) {
    for (const GameClip& c : game_clips()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(has_clip_recipe(c.name));
        std::vector<int16_t> s = synthesise_clip(c.name, c.duration);
        ASSERT_EQ(s.size(), static_cast<size_t>(std::lround(c.duration * kClipSampleRate)));
        double energy = 0;
        int peak = 0, largest_step = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            // Summed in double, since two squares of a full-scale sample, 32768 x 32768 each,
            // would already overflow an int.
            energy += static_cast<double>(s[i]) * s[i];
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
            if (i) largest_step = std::max(largest_step, std::abs(s[i] - s[i - 1]));
        }
        double rms = std::sqrt(energy / static_cast<double>(s.size()));
        EXPECT_GT(rms, 1500) << "clearly audible";
        EXPECT_GT(peak, 25000) << "brought up to full level";
        if (c.loop) {
            // The wrap from the last sample to the first is no bigger a step than the clip takes anyway.
            EXPECT_LE(std::abs(s.back() - s.front()), largest_step);
        } else {
            // 300 is under 1 % of full scale; a larger jump from or to silence could be heard as a
            // click.
            EXPECT_LT(std::abs(s.front()), 300) << "a one-shot starts at rest";
            EXPECT_LT(std::abs(s.back()), 300) << "and ends at rest";
        }
        EXPECT_EQ(synthesise_clip(c.name, c.duration), s) << "the same every run";
    }
    // Distinct sounds, not one noise under many names.
    EXPECT_NE(synthesise_clip("voice1", 1), synthesise_clip("voice2", 1));
}

// NAN has its own case because NAN <= 0 is false, so a plain test for a length of 0 or less would
// let it through.
TEST(ClipSynth, UnknownNamesAndBadLengthsGiveNothing) {
    EXPECT_FALSE(has_clip_recipe("trumpet"));
    EXPECT_TRUE(synthesise_clip("trumpet", 1).empty());
    EXPECT_TRUE(synthesise_clip("horn", 0).empty());
    EXPECT_TRUE(synthesise_clip("horn", -1).empty());
    EXPECT_TRUE(synthesise_clip("horn", NAN).empty());
    EXPECT_EQ(synthesise_clip("horn", 2.5f).size(), static_cast<size_t>(2.5f * kClipSampleRate))
        << "any length";
}

TEST(ClipSynth, TheGamesClipsAreRegisteredByNameForHeadlessRunsToo) {
    // The clip registry is static, so it is emptied first, or clips left by another test could
    // satisfy the lookups below.
    AudioClip::remove_all();
    register_game_clips();
    for (const char* name :
         {"engine", "engine_high_off", "horn", "door_open", "door_close", "chime", "ambience", "tyre",
          "retarder", "radio", "engine_stop", "buy", "voice1", "voice2", "voice3"}) {
        const AudioClip* c = AudioClip::find(name);
        ASSERT_TRUE(c) << name;
        EXPECT_GT(c->duration, 0) << name;
    }
    EXPECT_TRUE(AudioClip::find("engine")->loop);
    EXPECT_FALSE(AudioClip::find("door_open")->loop);
    AudioClip::remove_all();
}

// The engine is declared before the player, so it is destroyed after it. The clip registry and the
// listener volume are static and outlast both, so the destructor resets them for the next test.
class Player : public ::testing::Test {
protected:
    Player() {
        // Must be set before init opens a device, since OpenAL Soft reads it when it starts up;
        // the 1 replaces a value already in the environment.
        setenv("ALSOFT_DRIVERS", "null", 1);  // the tests make no sound
        ears = &engine.create_object("Main Camera");
        ears->add_component<AudioListener>();
    }
    ~Player() override {
        audio.shutdown();
        AudioClip::remove_all();
        AudioListener::set_volume(1);
    }
    AudioSource& source(const char* clip, Vec3 where = Vec3{0}) {
        SceneObject& o = engine.create_object(clip);
        o.set_position(where);
        AudioSource& s = o.add_component<AudioSource>();
        s.clip = clip;
        return s;
    }
    // The engine goes first so that the player reads the state this frame has produced.
    void frame() {
        engine.frame(1.0 / 60);
        audio.update(1.0f / 60);
    }
    Engine engine;
    AudioPlayer audio;
    SceneObject* ears = nullptr;
};

TEST_F(Player, WithNoDeviceTheGameRunsSilentAndSaysSoOnce) {
    EXPECT_FALSE(audio.init("citybus: no such device"));
    EXPECT_FALSE(audio.has_device());
    AudioSource& s = source("horn");
    s.loop = true;
    s.play();
    // Five frames with a looping source give the message a chance to repeat, yet it must be logged
    // once.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(s.is_playing()) << "the model plays on";
    EXPECT_EQ(audio.voices_in_use(), 0u);
    EXPECT_FALSE(audio.voice_of(s));
    EXPECT_EQ(engine.log().count("Audio: no audio device; the game runs silent"), 1u);
    // Nothing in this fixture registers clips, so finding horn shows that init does so even when
    // it fails.
    EXPECT_TRUE(AudioClip::find("horn")) << "the clips are there all the same";
}

TEST_F(Player, EachPlayingSourceHasAVoiceWithItsClipVolumePitchLoopAndPlace) {
    ASSERT_TRUE(audio.init()) << "OpenAL Soft's null device";
    ears->set_position({10, 2, 5});
    AudioSource& engine_sound = source("engine", {1, 2, 3});
    engine_sound.loop = true;
    engine_sound.volume = 0.8f;
    engine_sound.pitch = 1.5f;
    engine_sound.play();
    AudioSource& quiet = source("ambience");  // not playing: no voice
    AudioListener::set_volume(0.5f);
    frame();

    auto v = audio.voice_of(engine_sound);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->clip, "engine");
    EXPECT_TRUE(v->playing);
    EXPECT_TRUE(v->looping);
    EXPECT_FLOAT_EQ(v->gain, 0.4f) << "volume x global volume";
    EXPECT_FLOAT_EQ(v->pitch, 1.5f);
    EXPECT_EQ(v->position, (Vec3{1, 2, 3}));
    EXPECT_EQ(audio.listener_position(), (Vec3{10, 2, 5}));
    EXPECT_FALSE(audio.voice_of(quiet));
    EXPECT_EQ(audio.voices_in_use(), 1u);

    // The voice follows the model: a moving bus, a rising pitch, the sound switch, the pause's pitch 0.
    engine_sound.object().set_position({4, 0, -2});
    engine_sound.pitch = 2;
    AudioListener::set_volume(0);
    frame();
    v = audio.voice_of(engine_sound);
    EXPECT_EQ(v->position, (Vec3{4, 0, -2}));
    EXPECT_FLOAT_EQ(v->pitch, 2);
    EXPECT_FLOAT_EQ(v->gain, 0);
    AudioListener::set_volume(1);
    engine_sound.pitch = 0;
    frame();
    EXPECT_TRUE(audio.voice_of(engine_sound)->playing) << "held where it is";
    engine_sound.pitch = 1;

    // No live listener: nothing is heard.
    ears->set_active(false);
    frame();
    EXPECT_FLOAT_EQ(audio.voice_of(engine_sound)->gain, 0);
    ears->set_active(true);
    frame();
    // The global volume is 1 again by now, so the source's own 0.8 comes back whole.
    EXPECT_FLOAT_EQ(audio.voice_of(engine_sound)->gain, 0.8f);

    // Another clip on the same source changes the voice's sound.
    engine_sound.clip = "engine_high_off";
    engine_sound.play();
    frame();
    EXPECT_EQ(audio.voice_of(engine_sound)->clip, "engine_high_off");
}

TEST_F(Player, VoicesGoBackToThePoolWhenTheirSourcesStopOrGo) {
    ASSERT_TRUE(audio.init());
    AudioSource& a = source("horn");
    AudioSource& b = source("tyre");
    AudioSource& c = source("retarder");
    for (AudioSource* s : {&a, &b, &c}) {
        s->loop = true;
        s->play();
    }
    frame();
    EXPECT_EQ(audio.voices_in_use(), 3u);
    // Three ways for a source to fall silent: stopped, its object switched off, its object
    // destroyed. The sources loop, so none can end by itself and free its voice.
    a.stop();
    b.object().set_active(false);
    engine.destroy(c.object());
    frame();
    EXPECT_EQ(audio.voices_in_use(), 0u);

    // A one-shot's voice is freed once the model says it has ended.
    AudioSource& door = source("door_close");
    door.play();
    frame();
    EXPECT_EQ(audio.voices_in_use(), 1u);
    for (int i = 0; i < 90; ++i) frame();  // 1.5 s of a 1.2 s clip
    EXPECT_FALSE(door.is_playing());
    EXPECT_EQ(audio.voices_in_use(), 0u);
}

TEST_F(Player, AClipWithNoRecipeStaysSilentAndIsNamedOnce) {
    ASSERT_TRUE(audio.init());
    // The model knows this clip and can play it, but the synthesiser has no recipe for it. Two
    // frames are run below so that a message repeated per frame would be counted twice.
    AudioClip::add("trumpet", 1, true);
    AudioSource& s = source("trumpet");
    s.loop = true;
    s.play();
    frame();
    frame();
    EXPECT_FALSE(audio.voice_of(s));
    EXPECT_EQ(engine.log().count("Audio: no sound is made for clip 'trumpet'"), 1u);
}

}  // namespace
}  // namespace citybus
#endif
