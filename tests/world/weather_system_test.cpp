// The time of day on a small scene: a sun, the environment with its sky material, the three flares,
// the clock label and a board whose bus has a low beam. The start state drawn for a given clock, the
// sky properties through a blend, the clock text, and the traffic cars' lights that follow the day.

#include "world/weather_system.h"

#include <gtest/gtest.h>

#include <memory>

#include "missions/mission_system.h"
#include "platform/engine.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"
#include "platform/time.h"
#include "platform/ui/ui.h"
#include "world/traffic_car_light.h"

namespace citybus {
namespace {

// A seed whose first draw of a clock value gives `clock`.
uint64_t seed_drawing(int clock) {
    // Tries seeds upwards from 1 with no limit, so the clock must be a value this draw can give.
    // The range has to match the draw that WeatherSystem makes at its start, or the seed found
    // would give another clock.
    for (uint64_t s = 1;; ++s) {
        Random r(s);
        if (r.range(0, 1440) == clock) return s;
    }
}

// Holds one small scene at a time. The plain pointers lead into the engine that build() made last,
// so another build() leaves the earlier ones dangling and sets them all anew.
class Weather : public ::testing::Test {
protected:
    void build(int start_clock, bool low_beam = false) {
        // The old engine goes before the new one is made; assigning alone would construct the
        // second while the first still lived.
        e_holder.reset();
        e_holder = std::make_unique<Engine>();
        Engine& e = *e_holder;
        // Materials are kept outside the engine and looked up by name, so the sky of an earlier
        // case would otherwise bring its blend values along, and the -1 that stands for an unset
        // property would not show.
        Material::remove_all();
        sky = Material::get("testsky");
        SceneObject& env = e.create_object("Environment");
        settings = &env.add_component<RenderSettings>();
        settings->skybox = "testsky";
        SceneObject& sun_object = e.create_object("Sun");
        sun = &sun_object.add_component<Light>();
        sun->type = LightType::Directional;
        SceneObject& bus = e.create_object("Bus");
        beam = &bus.add_component<VehicleController>();
        beam->lowBeam = low_beam;
        SceneObject& board = e.create_object("Board");
        // The bus is named to the board and not to the weather, which gets no reference to it
        // here.
        board.add_component<MissionSystem>().SelectCar = bus;
        SceneObject& label = e.create_object("clocktex");
        clock = &label.add_component<Text>();

        SceneObject& holder = e.create_object("WeatherSystem");
        w = &holder.add_component<WeatherSystem>();
        w->dayprobe = "day", w->sundownprobe = "dusk", w->nightprobe = "night";
        w->daysunflare = e.create_object("DayFlare");
        w->sundownsunflare = e.create_object("DuskFlare");
        w->nightsunflare = e.create_object("Moon");
        w->clocktex = *clock;
        w->directionlight = *sun;
        w->daycolor = {1, 1, 0.9f, 1};
        w->sundowncolor = {1, 0.6f, 0.4f, 1};
        w->nightcolor = {0.2f, 0.2f, 0.4f, 1};
        // Seeded after the scene is built and just before the first frame, so that the start clock
        // is the first number drawn from this seed.
        e.random().seed(seed_drawing(start_clock));
        e.frame(0);  // the start steps, no time
    }
    void step() { e_holder->frame(0.02); }
    // Falls back to -1 because 0 is a real mode, the day's; the two can then be told apart.
    float mode() const { return sky->get_float("_BlendMode", -1); }
    float blend() const { return sky->get_float("_Blend", -1); }
    // Joins the names of the flares that are on, so a second one left on would show up in the
    // text. "day " and "dusk " keep their trailing space, which the expected strings repeat.
    std::string flares() const {
        return std::string(w->daysunflare->active_self() ? "day " : "") +
               (w->sundownsunflare->active_self() ? "dusk " : "") +
               (w->nightsunflare->active_self() ? "moon" : "");
    }

    std::unique_ptr<Engine> e_holder;
    std::shared_ptr<Material> sky;
    RenderSettings* settings = nullptr;
    Light* sun = nullptr;
    VehicleController* beam = nullptr;
    Text* clock = nullptr;
    WeatherSystem* w = nullptr;
};

// Clocks 1250 and 10 cover the night on both sides of midnight. The two twilights, 400 and 1100,
// share fog, probe, flare and sun colour, and differ in their flag and in the sky mode, 3 against
// 1.
TEST_F(Weather, TheStartClockGivesItsPhaseAtOnceWithoutABlend) {
    const struct {
        int clock;
        bool day, sundown, night, sundown2;
        float mode;
        Color fog;
        const char* probe;
        const char* flares;
    } cases[] = {
        {700, true, false, false, false, 0, WeatherSystem::day_fog(), "day", "day "},
        {1250, false, false, true, false, 2, WeatherSystem::night_fog(), "night", "moon"},
        {10, false, false, true, false, 2, WeatherSystem::night_fog(), "night", "moon"},
        {400, false, true, false, false, 3, WeatherSystem::sundown_fog(), "dusk", "dusk "},
        {1100, false, false, false, true, 1, WeatherSystem::sundown_fog(), "dusk", "dusk "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("clock " + std::to_string(c.clock));
        build(c.clock);  // each case its own scene
        EXPECT_EQ(w->Clock, static_cast<float>(c.clock));
        EXPECT_EQ(w->daybool, c.day);
        EXPECT_EQ(w->sundownbool, c.sundown);
        EXPECT_EQ(w->nightbool, c.night);
        EXPECT_EQ(w->sundownbool2, c.sundown2);
        EXPECT_FALSE(w->gecis);
        EXPECT_EQ(mode(), c.mode);
        EXPECT_EQ(blend(), 0);
        EXPECT_EQ(settings->fogColor, c.fog);
        EXPECT_EQ(settings->customReflection, c.probe);
        EXPECT_EQ(flares(), c.flares);
        // Only night touches the low beam at the start.
        EXPECT_EQ(beam->lowBeam, c.night);
        const Color sun_colour = c.day ? w->daycolor : c.night ? w->nightcolor : w->sundowncolor;
        EXPECT_EQ(sun->color, sun_colour);
    }
}

// At exactly 480 no phase flag is set by the start. The next step moves the clock past it, and the
// day then arrives as a change of phase, with a blend. The beam is built lit to show that the
// start does not switch it off.
TEST_F(Weather, AStartOnAPhaseBoundarySetsNothingAndTheFirstStepBlendsIn) {
    build(480, true);
    EXPECT_FALSE(w->daybool || w->sundownbool || w->nightbool || w->sundownbool2);
    EXPECT_EQ(mode(), -1) << "the sky is left alone";
    EXPECT_TRUE(beam->lowBeam);
    step();
    EXPECT_TRUE(w->daybool);
    EXPECT_TRUE(w->gecis);
    EXPECT_EQ(flares(), "day ");
}

TEST_F(Weather, TheEveningBlendRaisesTheSkyBlendOverEightSecondsThenSettles) {
    build(700, true);
    // Just short of the evening, so that the single step below crosses into it.
    w->Clock = 1079.99f;
    step();
    ASSERT_TRUE(w->sundownbool2);
    ASSERT_TRUE(w->gecis);
    float last = 0, reached_one = -1;
    // Starts at 1 because the step above already belongs to the blend.
    int steps = 1;
    for (; w->gecis && steps < 1000; ++steps) {
        EXPECT_EQ(mode(), 0) << "the day's sky blends towards the evening's";
        EXPECT_GE(blend(), last);
        // Notes the first time the blend is full. That comes on about the 334th step, 334 * 0.02 =
        // 6.68 s, and the value then stays at 1 until the blend ends at 8 s.
        if (blend() == 1 && reached_one < 0) reached_one = steps * 0.02f;
        last = blend();
        // The sky's turn follows the game time.
        EXPECT_NEAR(sky->get_float("_Rotation"), Time::time() * 0.3f, 1e-4f);
        step();
    }
    // The first step is taken off again, leaving the time since the blend began: about 400 steps
    // of 0.02 s. The tolerance allows one step either way.
    EXPECT_NEAR((steps - 1) * 0.02f, 8.0f, 0.03f) << "the blend lasts 8 s from its first step";
    EXPECT_NEAR(reached_one, 6.68f, 0.05f);
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(blend(), 0);
    EXPECT_EQ(w->blendfloat, 0);
    EXPECT_EQ(sun->color, w->sundowncolor);
    EXPECT_EQ(settings->fogColor, WeatherSystem::sundown_fog());
    EXPECT_EQ(settings->customReflection, "dusk");
    EXPECT_TRUE(beam->lowBeam) << "twilight leaves the low beam alone";
    // The queued ends of the blend went with it: no second end comes.
    sun->color = Color::white();
    // Ten seconds, longer than a whole blend, so a late end would have come by now and painted the
    // white sun in the evening's colour.
    for (int i = 0; i < 500; ++i) step();
    EXPECT_EQ(sun->color, Color::white());
}

// The clock counts minutes: 425 is 7 * 60 + 5, shown as "07 05". Fractions are cut off, not
// rounded, so 1439.99 is still "23 59", and from 1440 on the text reads "24 00" and does not wrap.
TEST(WeatherClock, TextShowsHoursAndMinutesInTwoDigitsEach) {
    const struct {
        float clock;
        const char* text;
    } cases[] = {{425, "07 05"},  {465, "07 45"},      {60, "01 00"},
                 {0.5f, "00 00"}, {1439.99f, "23 59"}, {1440.01f, "24 00"}};
    for (const auto& c : cases) EXPECT_EQ(WeatherSystem::clock_text(c.clock), c.text) << c.clock;
}

// The label is written from the clock before it wraps, so for one step it reads "24 00" while
// Clock is already 0. The next step shows "00 00".
TEST_F(Weather, AtMidnightTheClockWrapsAndNightGoesOnWithoutABlend) {
    build(1300);
    w->Clock = 1439.99f;
    step();
    EXPECT_EQ(clock->text, "24 00");
    EXPECT_EQ(w->Clock, 0);
    EXPECT_TRUE(w->nightbool);
    EXPECT_FALSE(w->gecis);
    step();
    EXPECT_EQ(clock->text, "00 00");
}

TEST_F(Weather, ATrafficCarShowsItsLightsWhenSwitchedOnAfterDarkOnly) {
    build(1300);
    SceneObject& car = engine().create_object("Car");
    SceneObject& lights = engine().create_object("Lights", &car);
    // Dark to begin with, so lights found on after the step were switched on by the component.
    lights.set_active(false);
    car.add_component<TrafficCarLight>().lightobject = lights;
    step();
    EXPECT_TRUE(lights.active_self()) << "on at night";
    // Day comes while the car is on: its lights stay as they were.
    w->Clock = 700;
    step();
    ASSERT_TRUE(w->daybool);
    EXPECT_TRUE(lights.active_self());
    // Reused by day: dark.
    car.set_active(false);
    // The car looks at the time of day as it is switched on, and the lights are right at once,
    // with no frame in between.
    car.set_active(true);
    EXPECT_FALSE(lights.active_self());
    w->Clock = 1300;
    // The weather needs this step to turn the new clock into nightbool before the car is switched
    // on again.
    step();
    ASSERT_TRUE(w->nightbool);
    car.set_active(false);
    car.set_active(true);
    EXPECT_TRUE(lights.active_self());
}

}  // namespace
}  // namespace citybus
