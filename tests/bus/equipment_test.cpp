/*
 * Runs a bus's fittings (horn, retarder and tyre noise, headlights, smoke, radio, dashboard clock)
 * step by step and checks what they write to sounds, lights, images and texts. The benches each
 * build a small scene in their own Engine, wire the component under test to its parts and leave
 * the inputs to the test. A test changes an input, calls steps() so the components react, then
 * reads the outputs; a check with no step in between covers a call that acts at once. Time is
 * counted in steps of 0.02 s, so waits of 1 s or 5 s are probed a few steps to each side.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "bus/car_clock.h"
#include "bus/horn.h"
#include "bus/lightac.h"
#include "bus/lightuzun.h"
#include "bus/particletwo.h"
#include "bus/radiobekle.h"
#include "bus/radiobt.h"
#include "bus/reterdar_sound.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_names.h"
#include "platform/kits/radio/radio_player.h"
#include "platform/kits/vehicle/mobile_controls.h"
#include "platform/kits/vehicle/pedal_input.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/render/particle_emitter.h"
#include "scenes/horn_button.h"

namespace citybus::testing {
namespace {

// Time passes only in 0.02 s frames, so 50 steps make one second; the step counts in the timing
// tests rest on this.
void steps(Engine& e, int n = 1) {
    for (int i = 0; i < n; ++i) e.frame(0.02);
}

int log_count(Engine& e, std::string_view text) {
    return static_cast<int>(e.log().count(text));
}

// The horn on its bus, pressed through the driving panel's horn button.
struct HornBench {
    HornBench() {
        register_game_clips();
        SceneObject& o = e.create_object("Horn");
        sound = o.add_component<AudioSource>();
        sound->clip = "horn";
        // A looping source does not run out by itself, so is_playing() turning false in these
        // tests means the horn stopped it.
        sound->loop = true;
        h = o.add_component<horn>();
        h->hornses = sound;
        button = e.create_object("HornButton").add_component<HornButton>();
        button->target = h;
    }
    float volume() const { return sound->volume; }
    // Declared ahead of the handles, so it is built before the constructor body fills them and
    // destroyed after them.
    Engine e;
    Ref<AudioSource> sound;
    Ref<horn> h;
    Ref<HornButton> button;
};

// This is the rest state the other horn tests start from: one step with nothing held leaves the
// volume at 0.5, the sound stopped and the component disabled.
TEST(Horn, TheFirstStepFindsItReleasedAndSwitchesItOff) {
    HornBench b;
    steps(b.e);
    EXPECT_FLOAT_EQ(b.volume(), 0.5f);
    EXPECT_FALSE(b.sound->is_playing());
    EXPECT_FALSE(b.h->enabled());
}

TEST(Horn, SwellsWhileHeldThenFadesAndStopsAtHalf) {
    HornBench b;
    steps(b.e);
    b.button->press();
    EXPECT_TRUE(b.h->enabled()) << "the press switches the ramp on again";
    EXPECT_TRUE(b.h->sesyuksel);
    EXPECT_TRUE(b.sound->is_playing());
    steps(b.e);
    EXPECT_NEAR(b.volume(), 0.6f, 1e-5) << "5 x step length";
    // From 0.6 the volume gains 0.1 a step and reaches about 1 after four of these ten steps.
    // Rounding can leave it just under 1 and allow one more rise, hence the upper bound of 1.1.
    steps(b.e, 10);
    EXPECT_GE(b.volume(), 1);
    EXPECT_LE(b.volume(), 1.1f + 1e-5f) << "it stops rising once at 1";
    const float top = b.volume();
    b.button->release();
    steps(b.e);
    EXPECT_NEAR(b.volume(), top - 0.06f, 1e-5) << "3 x step length";
    EXPECT_TRUE(b.sound->is_playing());
    // Enough steps for either peak: the fade loses 0.06 a step, so 1.1 down to 0.5 takes about ten
    // steps and 1.0 about nine, against thirteen run since the release.
    steps(b.e, 12);
    EXPECT_FLOAT_EQ(b.volume(), 0.5f);
    EXPECT_FALSE(b.sound->is_playing());
    EXPECT_FALSE(b.h->enabled());
}

// hornplay() and hornstop() do not enable the component themselves. Called directly after the
// first step has disabled it, they start the sound but nothing ramps, fades or stops it until the
// button enables the component again.
TEST(Horn, SwitchedOffItsOperationsStillStartButNeverStopTheSound) {
    HornBench b;
    steps(b.e);
    b.h->hornplay();  // straight at the horn, not through the button
    steps(b.e, 5);
    EXPECT_TRUE(b.sound->is_playing());
    EXPECT_FLOAT_EQ(b.volume(), 0.5f) << "no ramp while off";
    b.h->hornstop();
    steps(b.e, 30);
    EXPECT_TRUE(b.sound->is_playing()) << "no fade while off";
    // The button's next press brings the ramp back.
    b.button->press();
    b.button->release();
    // No step ran between press and release, so the volume is still 0.5 and a single fade step is
    // enough to stop the sound.
    steps(b.e);
    EXPECT_FALSE(b.sound->is_playing());
}

// A bus whose speed the test sets (a controller with no body keeps its speed), with the on-screen
// controls, the closed-throttle engine sound and the two sounds of the component.
struct NoiseBench {
    // Without controls, gas stays empty until the test calls add_controls(), which lets a test
    // have them appear late.
    NoiseBench(bool with_controls = true) {
        SceneObject& bus = e.create_object("bus");
        car = bus.add_component<VehicleController>();
        high = e.create_object("highoff", &bus).add_component<AudioSource>();
        car->engineSoundHighOff = high;
        // Unusual values on purpose: 0.7 and 1.3 turning up on the retarder source can only have
        // been copied from this one.
        high->volume = 0.7f;
        high->pitch = 1.3f;
        noise = bus.add_component<ReterdarSound>();
        retarder = e.create_object("retarder", &bus).add_component<AudioSource>();
        tyre = e.create_object("tyre", &bus).add_component<AudioSource>();
        // Neither 0 nor the 0.7 it would copy, so a retarder volume still at 0.42 proves that the
        // component has not written to it.
        retarder->volume = 0.42f;
        noise->reterdarsound = retarder;
        noise->lastikyolses = tyre;
        if (with_controls) add_controls();
    }
    void add_controls() {
        SceneObject& ui = e.create_object("controls");
        gas = ui.add_component<PedalInput>();
        ui.add_component<MobileControls>().gasButton = gas;
    }
    Engine e;
    Ref<VehicleController> car;
    Ref<AudioSource> high, retarder, tyre;
    Ref<ReterdarSound> noise;
    Ref<PedalInput> gas;
};

TEST(ReterdarSound, TyreNoiseFollowsTheSpeedAndTheRetarderSoundsWhenCoastingAbove30) {
    // Tyre volume is speed x 0.002 and pitch speed x 0.01, so 31 gives 0.062 and 0.31. The
    // retarder needs a speed strictly above 30 with the pedal up: 30 is silent, and so is 31 with
    // gas.
    struct Case {
        float speed;
        bool gas;
        float tyre_volume, tyre_pitch;
        bool retarder;
    } cases[] = {
        {100, false, 0.2f, 1, true},     {0, false, 0, 0, false},          {31, false, 0.062f, 0.31f, true},
        {30, false, 0.06f, 0.3f, false}, {31, true, 0.062f, 0.31f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        SCOPED_TRACE(c.gas);
        // A fresh bench per case, so no volume or found reference carries over from the previous
        // one.
        NoiseBench b;
        b.car->speed = c.speed;
        b.gas->pressed = c.gas;
        steps(b.e);
        EXPECT_EQ(b.noise->carcode.get(), b.car.get()) << "the controller of its own object";
        EXPECT_NEAR(b.tyre->volume, c.tyre_volume, 1e-5);
        EXPECT_NEAR(b.tyre->pitch, c.tyre_pitch, 1e-5);
        EXPECT_FLOAT_EQ(b.retarder->volume, c.retarder ? 0.7f : 0);
        if (c.retarder) {
            EXPECT_FLOAT_EQ(b.retarder->pitch, 1.3f);
        }
    }
}

TEST(ReterdarSound, LooksForTheControlsEverySecondAndLeavesTheRetarderAloneTillThen) {
    NoiseBench b(false);
    b.car->speed = 60;
    steps(b.e);
    EXPECT_EQ(log_count(b.e, "cekti"), 1);
    // That makes 50 steps, still inside the first second after the look made on step one. The next
    // two steps pass the one-second mark and bring the second look.
    steps(b.e, 49);
    EXPECT_EQ(log_count(b.e, "cekti"), 1);
    steps(b.e, 2);
    EXPECT_EQ(log_count(b.e, "cekti"), 2);
    EXPECT_FLOAT_EQ(b.retarder->volume, 0.42f);
    EXPECT_NEAR(b.tyre->volume, 0.12f, 1e-5) << "the tyres do not wait";
    b.add_controls();
    // The third look falls due within these 52 steps and finds the controls. It logs "cekti" as
    // well, so the count ends at 3 and then stays there.
    steps(b.e, 52);
    EXPECT_EQ(log_count(b.e, "cekti"), 3);
    EXPECT_TRUE(b.noise->buttoncode);
    EXPECT_FLOAT_EQ(b.retarder->volume, 0.7f);
    steps(b.e, 100);
    EXPECT_EQ(log_count(b.e, "cekti"), 3) << "found: no more tries";
}

// A headlight with its glow pieces and light pattern.
struct LightBench {
    LightBench() {
        SceneObject& lamp = e.create_object("lamp");
        light = lamp.add_component<Light>();
        light->intensity = 0;
        for (int i = 0; i < 2; ++i) {
            SceneObject& g = e.create_object("glow" + std::to_string(i));
            g.set_active(false);
            glow.push_back(&g);
        }
        projector = e.create_object("pattern").add_component<Projector>();
        projector->aspectRatio = 1.4f;
        auto& a = lamp.add_component<lightac>();
        for (SceneObject* g : glow) a.LightTex.push_back(*g);
        ac = a;
        uzun = lamp.add_component<lightuzun>();
        uzun->lightprojector = projector;
        // One step with the light at 0 lets both components start while the glow is hidden and the
        // pattern still has its own ratio of 1.4, so the tests begin from a settled dark state.
        steps(e);
    }
    // Not the opposite of dark(): with one piece on and the other off both return false, so a
    // half-switched lamp fails whichever state is expected.
    bool glowing() const { return glow[0]->active_self() && glow[1]->active_self(); }
    bool dark() const { return !glow[0]->active_self() && !glow[1]->active_self(); }
    Engine e;
    Ref<Light> light;
    std::vector<SceneObject*> glow;
    Ref<Projector> projector;
    Ref<lightac> ac;
    Ref<lightuzun> uzun;
};

TEST(Headlights, LitFrom0Point3GlowAndCastTheLongPatternAndBackExactly) {
    LightBench b;
    EXPECT_EQ(b.ac->getlight.get(), b.light.get());
    // The threshold is inclusive: 0.29 is dark and 0.3 is lit. Going from 0.3 to 1.6 stays lit
    // without widening the pattern again, and the last entry lights it a second time after a full
    // return.
    struct Step {
        float intensity;
        bool lit;
    } timeline[] = {{0.29f, false}, {0.3f, true}, {1.6f, true}, {0.29f, false}, {0, false}, {0.31f, true}};
    for (const Step& s : timeline) {
        SCOPED_TRACE(s.intensity);
        b.light->intensity = s.intensity;
        steps(b.e);
        EXPECT_EQ(b.ac->lightactive, s.lit);
        EXPECT_EQ(b.uzun->lightactive, s.lit);
        EXPECT_TRUE(s.lit ? b.glowing() : b.dark());
        // Compared without tolerance, so the ratio has to come back to exactly 1.4 after a
        // switch-off; a rounding error left by adding and taking away 0.5 would fail here.
        EXPECT_EQ(b.projector->aspectRatio, s.lit ? 1.4f + 0.5f : 1.4f);
    }
}

TEST(Headlights, ThePiecesAreSwitchedOnlyWhenTheLightCrossesTheThreshold) {
    LightBench b;
    b.light->intensity = 1;
    steps(b.e);
    ASSERT_TRUE(b.glowing());
    // Something else hides a piece while the light stays lit: it stays hidden.
    b.glow[1]->set_active(false);
    // Neither the dark 1.4 nor the lit 1.9, so a write made during the steps below would be
    // noticed.
    b.projector->aspectRatio = 3;
    steps(b.e, 5);
    EXPECT_FALSE(b.glow[1]->active_self());
    EXPECT_FLOAT_EQ(b.projector->aspectRatio, 3);
}

TEST(ParticleTwo, TheCopySmokesExactlyWhenItsEmitterDoes) {
    Engine e;
    SceneObject& pipe = e.create_object("pipe");
    auto& own = pipe.add_component<ParticleEmitter>();
    auto& copy = e.create_object("soot").add_component<ParticleEmitter>();
    pipe.add_component<particletwo>().particleac = copy;
    // Covers both changes and a repeated on. The copy has to match after a single step, with no
    // lag.
    for (bool on : {false, true, true, false}) {
        own.emission = on;
        steps(e);
        EXPECT_EQ(copy.emission, on);
    }
}

// The radio button, the radio's object (its player held off the network: it has no stations), the
// next-station button and the station timer.
struct RadioBench {
    RadioBench() {
        SceneObject& r = e.create_object("radio");
        player = r.add_component<RadioPlayer>();
        SceneObject& b = e.create_object("radiobutton");
        image = b.add_component<Image>();
        next = &e.create_object("next");
        auto& bt = b.add_component<radiobt>();
        bt.radiosystem = r;
        bt.radiobtimage = image;
        bt.radionext = *next;
        button = bt;
        // The component's references are set before this first step, which leaves the radio
        // switched off with no press made.
        steps(e);
    }
    bool radio_on() const { return player->object().active_self(); }
    Engine e;
    Ref<RadioPlayer> player;
    Ref<Image> image;
    SceneObject* next;
    Ref<radiobt> button;
};

TEST(RadioButton, OffAtStartAndEachPressToggles) {
    RadioBench b;
    EXPECT_FALSE(b.radio_on());
    b.button->ackapa();
    EXPECT_TRUE(b.radio_on());
    EXPECT_TRUE(b.next->active_self());
    EXPECT_EQ(b.image->color, radiobt::on_colour());
    // Repeats the colour as plain numbers, because the check against on_colour() alone would still
    // pass if that function returned something else.
    EXPECT_EQ(b.image->color, (Color{0.4862745f, 1, 0, 1}));
    b.button->ackapa();
    EXPECT_FALSE(b.radio_on());
    EXPECT_FALSE(b.next->active_self());
    EXPECT_EQ(b.image->color, (Color{1, 1, 1, 0.5882353f}));
}

TEST(RadioWait, AsksForTheNextStationEveryFiveSecondsWhileOn) {
    Engine e;
    SceneObject& r = e.create_object("radio");
    auto& player = r.add_component<RadioPlayer>();
    player.stations = {"a", "b", "c"};
    r.set_active(false);  // a player that is off only moves its station on
    SceneObject& tuning = e.create_object("tuning");
    auto& wait = tuning.add_component<radiobekle>();
    wait.radiocode = player;
    // 245 steps are 4.9 s, so the countdown in say has gone from 5 to about 0.1 and the station
    // has not moved. Six more steps reach 5.02 s: the station advances and say starts again near
    // 5.
    steps(e, 245);
    EXPECT_EQ(player.station, 0);
    EXPECT_NEAR(wait.say, 0.1f, 1e-3);
    steps(e, 6);
    EXPECT_EQ(player.station, 1);
    EXPECT_GT(wait.say, 4.8f);
    // Switched off and on, it waits five seconds from then.
    steps(e, 100);
    tuning.set_active(false);
    tuning.set_active(true);
    // No step has run since the object came back on, so enabling it resets the countdown at once.
    // About 3 s were left before; had they been kept, the station would have moved during the next
    // 245 steps.
    EXPECT_FLOAT_EQ(wait.say, 5);
    steps(e, 245);
    EXPECT_EQ(player.station, 1);
    steps(e, 6);
    EXPECT_EQ(player.station, 2);
}

// Writes a new text into its label on every step: the driving screen's labels as the day cycle and
// the route line keep them.
class Ticker : public Behaviour<Ticker> {
public:
    static void describe(Describe<Ticker>&) {}
    // Raises the count before writing, so after a step the label equals count, and a reader that
    // ran earlier in that step saw count - 1.
    void FixedUpdate() override { get_component<Text>()->text = std::to_string(++count); }
    int count = 0;
};

TEST(CarClock, TheDashboardShowsTheLabelOfTheSameStepOrOneBehind) {
    // Which runs first in a step, the writer or the dashboard, is the scene's order.
    for (bool writer_first : {true, false}) {
        SCOPED_TRACE(writer_first);
        Engine e;
        // The return type has to be spelled out: a lambda would otherwise deduce a plain
        // SceneObject and try to return a copy instead of the object in the scene.
        auto make_label = [&](const char* tag) -> SceneObject& {
            SceneObject& o = e.create_object(tag);
            o.set_tag(tag);
            o.add_component<Text>().text = "-";
            return o;
        };
        SceneObject& clock = make_label("clocktex");
        SceneObject& dist = make_label("disttex");
        SceneObject& bus = e.create_object("bus");
        SceneObject& dash = e.create_object("dash");
        auto& clocktex = e.create_object("clock", &dash).add_component<Text>();
        auto& disttex = e.create_object("dist", &dash).add_component<Text>();
        // The order in which the components are added sets who runs first. The Ticker is added
        // here, ahead of CarClock, or after it further down.
        Ticker* tick = writer_first ? &dist.add_component<Ticker>() : nullptr;
        auto& car = bus.add_component<CarClock>();
        car.clocktexincar = clocktex;
        car.disttextincar = disttex;
        if (!tick) tick = &dist.add_component<Ticker>();
        clock.get_component<Text>()->text = "07 05";
        // This step finds both labels by tag and moves the count to 1. Without it, the first pass
        // with the dashboard running first would expect "0" while the label still held "-".
        steps(e);
        EXPECT_EQ(car.clocktext.get(), &clock);
        EXPECT_EQ(car.disttext.get(), &dist);
        for (int i = 0; i < 20; ++i) {
            steps(e);
            const std::string now = std::to_string(tick->count), before = std::to_string(tick->count - 1);
            EXPECT_TRUE(disttex.text == now || disttex.text == before) << disttex.text << " at " << now;
            // Stricter than the check above: the writer running first gives the current number,
            // and the dashboard running first gives the previous one on every pass, never a mix.
            EXPECT_EQ(disttex.text, writer_first ? now : before);
        }
        EXPECT_EQ(clocktex.text, "07 05");
    }
}

// The two labels are handled independently: a missing clock label is logged and leaves its
// dashboard text at "--", while the distance text is still found and copied.
TEST(CarClock, WithNoClockLabelTheDashboardClockStaysAndTheDistanceStillCopies) {
    Engine e;
    SceneObject& dist = e.create_object("disttex");
    dist.set_tag("disttex");
    dist.add_component<Text>().text = "1.2 KM";
    auto& clocktex = e.create_object("clock").add_component<Text>();
    clocktex.text = "--";
    auto& disttex = e.create_object("dist").add_component<Text>();
    auto& car = e.create_object("bus").add_component<CarClock>();
    car.clocktexincar = clocktex;
    car.disttextincar = disttex;
    steps(e, 3);
    EXPECT_FALSE(car.clocktext);
    EXPECT_EQ(clocktex.text, "--");
    EXPECT_EQ(disttex.text, "1.2 KM");
    EXPECT_TRUE(e.log().contains("CarClock: no clock label tagged \"clocktex\""));
}

}  // namespace
}  // namespace citybus::testing
