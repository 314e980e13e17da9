/*
 * Runs cruise control and the dashboard engine key in a live engine and checks the state they
 * leave on the bus, pedal, labels and images. Most cruise tests write the bus speed by hand, so a
 * threshold can be hit exactly, while the last one drives a real bus to show that pedal and speed
 * limit work together. Timing matters throughout: components look up their bus 0.2 s after
 * creation, so the benches let that time pass before pressing anything.
 */
#include <gtest/gtest.h>

#include "../missions/bus_bench.h"
#include "bus/carstop.h"
#include "bus/cruisecontrol.h"
#include "bus/engine_start.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/kits/vehicle/mobile_controls.h"
#include "platform/kits/vehicle/pedal_input.h"
#include "platform/kits/vehicle/vehicle_controller.h"

namespace citybus::testing {
namespace {

// Cruise control on a bus whose speed the test sets (a controller with no body keeps its speed).
struct CruiseBench {
    CruiseBench() {
        SceneObject& bus = e.create_object("bus");
        car = bus.add_component<VehicleController>();
        car->maxspeed = 90;
        e.create_object("vehicles").add_component<VehicleSceneManager>().activeVehicle = car;
        SceneObject& ui = e.create_object("cruise");
        auto& c = ui.add_component<cruisecontrol>();
        c.scenecode = e.find<VehicleSceneManager>();
        c.gascode = e.create_object("gas").add_component<PedalInput>();
        c.cruisimage = e.create_object("cruisebutton").add_component<Image>();
        // The text sits in a child named "text" because label_text() finds it by that name.
        SceneObject& label = e.create_object("targetspeed");
        e.create_object("text", &label).add_component<Text>();
        c.targetspeedtex = label;
        c.lowspeedtex = e.create_object("lowspeed");
        cruise = c;
        // 15 frames of 0.02 s make 0.3 s, so carcode and maxspeed are already taken when a test
        // begins. The wiring above has to be complete by then.
        step(15);  // past the 0.2 s look-up
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) e.frame(0.02);
    }
    bool warning() const { return cruise->lowspeedtex->active_self(); }
    bool label() const { return cruise->targetspeedtex->active_self(); }
    std::string label_text() const {
        return cruise->targetspeedtex->find("text")->get_component<Text>()->text;
    }
    // Declared before the references, so it is destroyed after them.
    Engine e;
    Ref<VehicleController> car;
    Ref<cruisecontrol> cruise;
};

TEST(CruiseControl, StartUpTakesTheBusAndItsTopSpeed) {
    CruiseBench b;
    EXPECT_EQ(b.cruise->carcode.get(), b.car.get());
    EXPECT_FLOAT_EQ(b.cruise->maxspeed, 90);
    EXPECT_FALSE(b.label());
    EXPECT_FALSE(b.warning());
}

TEST(CruiseControl, ButtonPressByEngineAndSpeed) {
    struct Case {
        bool engine;
        float speed;
        bool on;
        bool warning;
        float maxspeed;
    } cases[] = {
        {true, 20, false, true, 90},  // exactly 20 is too slow
        {true, 20.5f, true, false, 20.5f},
        {true, 50, true, false, 50},
        {false, 50, false, false, 90},  // engine off: the close step, pedal released
    };
    // A new bench for each case, so that a lowered top speed or a visible warning cannot carry
    // over into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        CruiseBench b;
        b.car->engineRunning = c.engine;
        b.car->speed = c.speed;
        // Pressed beforehand, so the engine-off case can show that the close step releases the
        // pedal.
        b.cruise->gascode->pressed = true;
        b.cruise->cruiseopen();
        // The speed is taken as the target even when cruise refuses to switch on.
        EXPECT_FLOAT_EQ(b.cruise->targetspeed, c.speed);
        EXPECT_EQ(b.cruise->cruisecntrl, c.on);
        EXPECT_EQ(b.warning(), c.warning);
        EXPECT_EQ(b.label(), c.on);
        EXPECT_FLOAT_EQ(b.car->maxspeed, c.maxspeed);
        if (c.on) {
            EXPECT_EQ(b.cruise->cruisimage->color, cruisecontrol::on_colour());
        }
        if (!c.engine) {
            EXPECT_FALSE(b.cruise->gascode->pressed);
            EXPECT_EQ(b.cruise->cruisimage->color, cruisecontrol::off_colour());
        }
        // The pedal and the label text are checked after a frame, unlike the flag, the colour and
        // the top speed, which cruiseopen() sets at once.
        b.step();
        if (c.on) {
            EXPECT_TRUE(b.cruise->gascode->pressed);
            // The cast drops the fraction, so 20.5 is shown as "20".
            EXPECT_EQ(b.label_text(), std::to_string(static_cast<int>(c.speed)));
        }
    }
}

TEST(CruiseControl, EndsOnSecondPressSlowdownEngineStopOrPedal) {
    struct Case {
        const char* how;
        bool warning;
    } cases[] = {{"press", false}, {"slow", true}, {"engine", true}, {"pedal", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CruiseBench b;
        b.car->engineRunning = true;
        b.car->speed = 50;
        b.cruise->cruiseopen();
        b.step(5);
        ASSERT_TRUE(b.cruise->cruisecntrl);
        EXPECT_FLOAT_EQ(b.car->maxspeed, 50);
        std::string how = c.how;
        if (how == "press") b.cruise->cruiseopen();
        // Just under the limit of 20 that switching on also uses.
        if (how == "slow") b.car->speed = 19.9f;
        if (how == "engine") b.car->engineRunning = false;  // as the empty tank stops it
        if (how == "pedal") {
            // Goes through call() by name, where other tests call the method directly, so the
            // name's binding is covered too.
            ASSERT_TRUE(b.cruise->call("cruiseiptal"));
        }
        // A slow bus or a stopped engine is only noticed when a frame runs; the button and the
        // pedal act within their own call.
        b.step();
        EXPECT_FALSE(b.cruise->cruisecntrl);
        EXPECT_FALSE(b.cruise->gascode->pressed);
        EXPECT_FLOAT_EQ(b.car->maxspeed, 90);
        EXPECT_FALSE(b.label());
        EXPECT_EQ(b.cruise->cruisimage->color, cruisecontrol::off_colour());
        EXPECT_EQ(b.warning(), c.warning);
        // The warning goes 2 s after the first step that saw it (the next one).
        int steps = 0;
        // The cap of 200 steps (4 s) ends the loop if the warning never goes, and the check after
        // it then fails.
        while (b.warning() && steps < 200) {
            b.step();
            ++steps;
        }
        if (c.warning) {
            // 2 s at 0.02 s a frame is 100 steps, plus the one that first sees the warning; one
            // step either way allows for rounding of the summed time.
            EXPECT_NEAR(steps, 101, 1);
        }
        EXPECT_FALSE(b.warning());
    }
}

TEST(CruiseControl, GasReleaseIsTakenBackWhileCruiseHoldsThePedal) {
    CruiseBench b;
    b.car->engineRunning = true;
    b.car->speed = 40;
    b.cruise->cruiseopen();
    b.step();
    // The release clears the pedal at once, but the next frame presses it again because cruise is
    // still on.
    b.cruise->gasiptal();
    EXPECT_FALSE(b.cruise->gascode->pressed);
    b.step();
    EXPECT_TRUE(b.cruise->gascode->pressed);
    b.cruise->cruiseclose();
    // Pressed by hand after closing, so the release has something to clear and the next frame can
    // show that nothing presses it again.
    b.cruise->gascode->pressed = true;
    b.cruise->gasiptal();
    b.step();
    EXPECT_FALSE(b.cruise->gascode->pressed);
    // Cancelling while off changes nothing.
    b.cruise->cruiseiptal();
    EXPECT_FLOAT_EQ(b.car->maxspeed, 90);
}

// On the road: the held pedal drives the bus, the lowered top speed holds it at the pressed speed.
TEST(CruiseControl, HoldsTheBusAtThePressedSpeed) {
    BusBench b;
    // The same pedal goes to the controls and to cruise, which is how a press held by cruise
    // reaches the bus.
    auto& gas = b.engine.create_object("gas").add_component<PedalInput>();
    b.engine.create_object("controls").add_component<MobileControls>().gasButton = gas;
    auto& cruise = b.engine.create_object("cruise").add_component<cruisecontrol>();
    cruise.scenecode = b.engine.find<VehicleSceneManager>();
    cruise.gascode = gas;
    VehicleController& car = *b.bus.controller;
    b.seconds(0.3);
    car.drive({1, 0, 0, 0});
    ASSERT_TRUE(b.run_until([&] { return car.speed > 35; }, 30));
    // The test's own drive input ends before cruise starts, so the speed afterwards is held by the
    // pedal and not by that input.
    car.release_drive();
    cruise.cruiseopen();
    ASSERT_TRUE(cruise.cruisecntrl);
    float held = cruise.targetspeed;
    b.seconds(8);
    EXPECT_TRUE(cruise.cruisecntrl);
    EXPECT_NEAR(car.speed, held, 1.5f);
    // Gas is still being applied, so the bus is not just coasting near the held speed.
    EXPECT_GT(car.fuelInput, 0);
    EXPECT_FLOAT_EQ(car.maxspeed, held);
    cruise.cruiseiptal();
    EXPECT_FLOAT_EQ(car.maxspeed, 90);
    b.seconds(3);
    EXPECT_LT(car.speed, held - 2);  // pedal released, the bus rolls out
}

// The engine key of the dashboard, on the scene's bus.
EngineStart& add_key(BusBench& b) {
    auto& k = b.engine.create_object("key").add_component<EngineStart>();
    k.scenecode = b.engine.find<VehicleSceneManager>();
    k.key = b.engine.create_object("keyimage").add_component<Image>();
    // A known starting colour; the test compares against it to tell that the key has not been
    // coloured yet.
    k.key->color = Color{0.5f, 0.5f, 0.5f, 1};
    return k;
}

// Which engine components a scene carries decides how the bus waits: the kit starts the engine when
// the bus is made, carstop clears the flag, and the key's one toggle at 0.2 s flips what it finds.
TEST(EngineKey, InitialToggleAndKeyColour) {
    // The kit starts with the engine on. The key alone flips it off; with carstop it finds the
    // flag cleared and flips it on. carstop alone leaves it off, and neither leaves it on.
    struct Case {
        bool carstop, enginestart;
        bool running_at_3s;
    } cases[] = {{false, true, false}, {true, true, true}, {true, false, false}, {false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "carstop " << c.carstop << " EngineStart " << c.enginestart);
        BusBench b;
        VehicleController& car = *b.bus.controller;
        if (c.carstop) b.engine.create_object("carstop").add_component<carstop>();
        // Stays empty in cases without the key, and the checks on it are then skipped.
        Ref<EngineStart> key;
        if (c.enginestart) key = add_key(b);
        // 0.15 s is before the look-up at 0.2 s and the next 0.1 s passes it, so the two checks of
        // carcode bracket that moment.
        b.seconds(0.15);
        if (key) {
            EXPECT_EQ(key->carcode.get(), nullptr);
        }
        b.seconds(0.1);
        if (key) {
            EXPECT_EQ(key->carcode.get(), &car);
        }
        b.seconds(1.9);  // 2.15 s: the key has not been coloured yet
        if (key) {
            EXPECT_EQ(key->key->color, (Color{0.5f, 0.5f, 0.5f, 1}));
        }
        // Now 2.25 s in all: the first colouring falls between this check and the one at 2.15 s.
        b.seconds(0.1);
        EXPECT_EQ(car.engineRunning, c.running_at_3s);
        if (key) {
            EXPECT_EQ(key->key->color,
                      c.running_at_3s ? EngineStart::running_colour() : EngineStart::off_colour());
        }
    }
}

TEST(EngineKey, KeyTurnsGreenWithinTwoSecondsAndStopSoundOnlyForARunningEngine) {
    BusBench b;
    VehicleController& car = *b.bus.controller;
    EngineStart& k = add_key(b);
    k.enginestopsound = b.engine.create_object("stopsound").add_component<AudioSource>();
    k.enginestopsound->clip = "engine_stop";
    b.seconds(3);
    ASSERT_FALSE(car.engineRunning);  // the toggle stopped the engine the kit had started
    EXPECT_EQ(k.key->color, EngineStart::off_colour());
    k.enginestopses();
    EXPECT_FALSE(k.enginestopsound->is_playing());
    // The engine does not have to run at once, so the test waits up to 2 s for the flag before
    // timing the colour.
    car.startOrStopEngine();
    ASSERT_TRUE(b.run_until([&] { return car.engineRunning; }, 2));
    double started = b.now();
    // The wait is a little longer than the 2 s allowed, so a late colour is caught by the exact
    // check below, with its small margin for rounding.
    ASSERT_TRUE(b.run_until([&] { return k.key->color == EngineStart::running_colour(); }, 2.1));
    EXPECT_LE(b.now() - started, 2.0 + 1e-6);
    ASSERT_TRUE(k.call("enginestopses"));
    EXPECT_TRUE(k.enginestopsound->is_playing());
}

}  // namespace
}  // namespace citybus::testing
