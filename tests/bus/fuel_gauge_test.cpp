// The fuel controller on the driving panel: burn per fixed step, the gauges and their bands, the
// low-fuel notice, the empty tank, the advert top-up and the start hint arrow.

#include <gtest/gtest.h>

#include "bus/fuel_dash.h"
#include "bus/fuelcanvas.h"
#include "bus/fuelcanvasonenable.h"
#include "bus/fuelui.h"
#include "bus/startarrow.h"
#include "platform/kits/vehicle/dashboard_button.h"
#include "platform/kits/vehicle/pedal_input.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"

namespace citybus {
namespace {

// A bus whose engine flag the test sets (a controller with no body runs nothing itself), its
// dashboard parts, and the driving panel's fuel parts wired to a fuelui. Frames of 0.02 s: one fixed
// step each.
struct FuelBench {
    explicit FuelBench(bool with_bus = true) {
        SceneObject& bus = e.create_object("bus");
        car = bus.add_component<VehicleController>();
        car->engineRunning = false;  // the kit starts it as the bus is made
        SceneObject& needle = e.create_object("needle", &bus);
        SceneObject& lamp = e.create_object("lamp", &bus);
        auto& d = bus.add_component<FuelDash>();
        d.fueldash = needle;
        d.lowfueldash = lamp;
        d.fueldash2 = e.create_object("fillgauge", &bus).add_component<Image>();
        d.fueldash2active = true;
        d.fueldashf = 180;
        dash = d;
        if (!with_bus) bus.set_active(false);
        auto& vehicles = e.create_object("vehicles").add_component<VehicleSceneManager>();

        auto& f = e.create_object("drivecanvas").add_component<fuelui>();
        f.fuelvalue = e.create_object("bar").add_component<Image>();
        f.fuelvalue->filled = true;
        f.fuelvaluetex = e.create_object("percent").add_component<Text>();
        f.fuelvaluetex->text = "scene";
        f.fuelnorm = e.create_object("fuelnorm");
        f.fuelnorm->add_component<Image>();
        f.fuellow = e.create_object("fuellow");
        f.fuellow->set_active(false);
        f.gascode = e.create_object("gas").add_component<PedalInput>();
        SceneObject& key = e.create_object("enginestart");
        f.enginestart = key.add_component<Button>();
        f.enginestartcode = key.add_component<DashboardButton>();
        f.scenecode = vehicles;
        f.startarrow = e.create_object("startarrow");
        f.startarrow->set_active(false);
        f.fuellowcanvas = e.create_object("fuellowcanvas");
        f.fuellowcanvas->set_active(false);
        f.notice = e.create_object("notice");
        f.notice->set_active(false);
        f.noticefuelin = e.create_object("noticefuelin", f.notice.get());
        f.noticefuelin->set_active(false);
        fuel = f;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) e.frame(0.02);
    }
    // Past the 0.2 s look-up of the bus and two steps more, so the next step's rate is known.
    void ready() {
        for (int i = 0; i < 20 && !fuel->carcode; ++i) step();
        step(2);
    }
    float level() const { return fuel->fuelvalue->fillAmount; }
    void set_level(float v) { fuel->fuelvalue->fillAmount = v; }
    Color bar() const { return fuel->fuelvalue->color; }
    Color icon() const { return fuel->fuelnorm->get_component<Image>()->color; }
    bool shown(const Ref<SceneObject>& o) const { return o->active_self(); }
    float needle_degrees() const {
        // The needle turns about the forward axis: its right vector shows how far.
        const Vec3 r = fuel->fueldashs->local_rotation() * kRight;
        return glm::degrees(std::atan2(r.y, r.x));
    }

    Engine e;
    Ref<VehicleController> car;
    Ref<FuelDash> dash;
    Ref<fuelui> fuel;
};

TEST(FuelGauge, FindsTheBusAtPointTwoSecondsAndArmsTheHintAtTwo) {
    FuelBench b;
    b.fuel->fuellow->set_active(true);
    b.dash->lowfueldash->set_active(true);
    b.step(9);  // 0.18 s: nothing burns and no gauge moves before the bus is known
    EXPECT_FALSE(b.fuel->carcode);
    EXPECT_FLOAT_EQ(b.level(), 1);
    EXPECT_EQ(b.fuel->fuelvaluetex->text, "scene");
    EXPECT_TRUE(b.shown(b.fuel->fuellow));
    EXPECT_FALSE(b.dash->lowfueldash->active_self());  // FuelDash hides its lamp at start
    b.step(4);
    EXPECT_EQ(b.fuel->carcode.get(), b.car.get());
    EXPECT_EQ(b.fuel->fuelcode.get(), b.dash.get());
    EXPECT_EQ(b.fuel->fueldashs.get(), b.dash->fueldash.get());
    EXPECT_EQ(b.fuel->lowfueldash.get(), b.dash->lowfueldash.get());
    EXPECT_FLOAT_EQ(b.fuel->fueldashf, 180);
    EXPECT_EQ(b.fuel->fuelvaluetex->text, "%100");
    EXPECT_FALSE(b.fuel->started());
    // Engine off and a full tank: the hint waits for the 2 s mark, then shows.
    b.step(84);  // 1.94 s
    EXPECT_FALSE(b.shown(b.fuel->startarrow));
    b.step(8);
    EXPECT_TRUE(b.fuel->started());
    EXPECT_TRUE(b.shown(b.fuel->startarrow));
}

TEST(FuelGauge, WithNoBusWhenItLooksNothingBurnsAndNoGaugeMoves) {
    FuelBench b(false);
    b.set_level(0.1f);
    b.step(200);
    EXPECT_FALSE(b.fuel->carcode);
    EXPECT_TRUE(b.e.log().contains("fuelui: no bus in play; the fuel gauge stays as it is"));
    EXPECT_FLOAT_EQ(b.level(), 0.1f);
    EXPECT_EQ(b.fuel->fuelvaluetex->text, "scene");
    EXPECT_FALSE(b.shown(b.fuel->notice));
    EXPECT_FALSE(b.shown(b.fuel->fuellowcanvas));
}

TEST(FuelGauge, BurnPerFixedStepByEngineAndPedal) {
    struct Case {
        bool engine, pedal;
        float per_step;
    } cases[] = {{true, true, 0.00001f}, {true, false, 0.000003f}, {false, true, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "engine " << c.engine << " pedal " << c.pedal);
        FuelBench b;
        b.ready();
        b.set_level(0.3f);
        b.car->engineRunning = c.engine;
        b.fuel->gascode->pressed = c.pedal;
        b.step(2);  // the rate of the new state is known from here on
        const float before = b.level();
        b.step(100);
        const float burned = before - b.level();
        EXPECT_NEAR(burned, 100 * c.per_step, 0.01f * 100 * c.per_step);
        EXPECT_EQ(b.fuel->valuedown, c.pedal);
        EXPECT_NEAR(b.fuel->valueint, b.level() * 100, 1e-4f);
    }
}

TEST(FuelGauge, APedalOrEngineChangeCountsOneStepLate) {
    FuelBench b;
    b.set_level(0.3f);
    b.car->engineRunning = true;
    for (int i = 0; i < 20 && !b.fuel->carcode; ++i) b.step();
    ASSERT_TRUE(b.fuel->carcode);
    // The first step with the bus burns nothing: no rate was found before it.
    b.step();
    EXPECT_FLOAT_EQ(b.level(), 0.3f);
    // A float near 0.3 is good to 3e-8.
    auto burn = [&] {
        const float before = b.level();
        b.step();
        return before - b.level();
    };
    EXPECT_NEAR(burn(), 0.000003f, 5e-8f);
    b.fuel->gascode->pressed = true;
    EXPECT_NEAR(burn(), 0.000003f, 5e-8f);  // seen in this step, burned from the next
    EXPECT_NEAR(burn(), 0.00001f, 5e-8f);
    b.car->engineRunning = false;
    EXPECT_NEAR(burn(), 0.00001f, 5e-8f);
    EXPECT_FLOAT_EQ(burn(), 0);
}

// Levels set one after another (engine off, so none burns): the bands, the hysteresis between 0.5 and
// 0.8 and at exactly 0.2, and the low-fuel notice once per low spell.
TEST(FuelGauge, BandsHoldBetweenTheirEdgesAndTheNoticeFiresOncePerLowSpell) {
    const Color high = fuelui::high_colour(), middle = fuelui::middle_colour(), red = fuelui::low_colour();
    const Color white = Color::white();
    struct Case {
        float level;
        Color bar, icon;
        bool normal_icon;  // fuelnorm shown, fuellow and the lamp hidden
        bool notice;       // the notice panel was shown by this step
    } cases[] = {
        {0.81f, high, white, true, false},
        {0.79f, high, white, true, false},  // falling through 0.8 keeps the high band
        {0.5f, high, white, true, false},
        {0.49f, middle, middle, true, false},
        {0.6f, middle, middle, true, false},  // rising into 0.5..0.8 keeps the middle band
        {0.2f, middle, middle, true, false},  // exactly 0.2: neither orange nor red is set anew
        {0.19f, red, middle, false, true},    // the icon keeps its colour, hidden
        {0.15f, red, middle, false, false},   // still low: no second notice
        {0.2f, red, middle, false, false},
        {0.3f, middle, middle, true, false},  // back in the middle band: re-armed
        {0.1f, red, middle, false, true},
        {0.25f, middle, middle, true, false},  // refilled: orange once past 0.2 ...
        {0.6f, middle, middle, true, false},   // ... and still at 0.6
        {0.9f, high, white, true, false},
        {0.1f, red, white, false, true},  // armed again by the high band
    };
    FuelBench b;
    b.ready();
    b.fuel->fuelvalue->color = Color{0, 0, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        b.fuel->notice->set_active(false);
        b.fuel->noticefuelin->set_active(false);
        b.set_level(c.level);
        b.step();
        EXPECT_FLOAT_EQ(b.level(), c.level);
        EXPECT_EQ(b.bar(), c.bar);
        EXPECT_EQ(b.icon(), c.icon);
        EXPECT_EQ(b.shown(b.fuel->fuelnorm), c.normal_icon);
        EXPECT_EQ(b.shown(b.fuel->fuellow), !c.normal_icon);
        EXPECT_EQ(b.shown(b.fuel->lowfueldash), !c.normal_icon);
        EXPECT_EQ(b.shown(b.fuel->notice), c.notice);
        EXPECT_EQ(b.shown(b.fuel->noticefuelin), c.notice);
        EXPECT_EQ(b.fuel->noticefuel, !c.normal_icon);
    }
}

TEST(FuelGauge, PercentLabel) {
    struct Case {
        float level;
        const char* label;
    } cases[] = {{1, "%100"}, {0.57f, "%57"}, {0.4951f, "%50"}, {0.504f, "%50"}, {0.01f, "%1"}, {0, "%0"}};
    FuelBench b;
    b.ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        b.set_level(c.level);
        b.step(2);
        EXPECT_EQ(b.fuel->fuelvaluetex->text, c.label);
    }
}

TEST(FuelGauge, NeedleAndFillGaugeShowTheLevelBeforeTheBurn) {
    FuelBench b;
    b.ready();
    b.car->engineRunning = true;
    b.fuel->gascode->pressed = true;
    b.set_level(0.5f);
    b.step(2);
    const float burned_before = b.level() + 0.00001f;  // the level the last step started from
    EXPECT_NEAR(b.needle_degrees(), -burned_before * 180, 1e-3f);
    EXPECT_FLOAT_EQ(b.dash->fueldash2->fillAmount, burned_before);
    b.set_level(1);
    b.step();
    EXPECT_NEAR(std::abs(b.needle_degrees()), 180, 1e-3f);  // a full tank: the whole sweep
    b.set_level(0.2f);
    b.step();
    EXPECT_NEAR(b.needle_degrees(), -36, 1e-3f);
    // A model whose fill gauge is switched off leaves it alone.
    b.dash->fueldash2active = false;
    b.dash->fueldash2->fillAmount = 0.75f;
    b.step(3);
    EXPECT_FLOAT_EQ(b.dash->fueldash2->fillAmount, 0.75f);
}

TEST(FuelGauge, EmptyTankStopsTheEngineGreysTheKeyAndShowsThePanel) {
    FuelBench b;
    b.ready();
    b.car->engineRunning = true;
    b.set_level(0.005f);
    b.step();
    EXPECT_FLOAT_EQ(b.level(), 0);
    EXPECT_FALSE(b.car->engineRunning);
    EXPECT_FALSE(b.fuel->enginestart->interactable);
    EXPECT_FALSE(b.fuel->enginestartcode->enabled());
    EXPECT_TRUE(b.shown(b.fuel->fuellowcanvas));
    EXPECT_FALSE(b.shown(b.fuel->startarrow));
    b.step();
    EXPECT_EQ(b.fuel->fuelvaluetex->text, "%0");
    // The key does nothing, and an engine started any other way is stopped on the next step.
    b.fuel->enginestartcode->press();
    b.step(80);
    EXPECT_FALSE(b.car->engineRunning);
    EXPECT_FALSE(b.car->engineStarting);
    b.car->engineRunning = true;
    b.step();
    EXPECT_FALSE(b.car->engineRunning);
    b.step();  // the rate that step found for the running engine is burned off an empty tank
    EXPECT_FLOAT_EQ(b.level(), 0);
    // Fuel again (0.01 is enough): the key works and the panel goes.
    b.set_level(0.01f);
    b.step();
    EXPECT_TRUE(b.fuel->enginestart->interactable);
    EXPECT_TRUE(b.fuel->enginestartcode->enabled());
    EXPECT_FALSE(b.shown(b.fuel->fuellowcanvas));
}

TEST(FuelGauge, AdvertTopUpAddsHalfATankClampedAndClosesThePanel) {
    struct Case {
        float from, to;
    } cases[] = {{0, 0.5f}, {0.3f, 0.8f}, {0.8f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        FuelBench b;
        auto& top_up = b.e.create_object("fuelcanvas").add_component<fuelcanvas>();
        top_up.fuelvalue = b.fuel->fuelvalue;
        top_up.fuellowcanvas = b.fuel->fuellowcanvas;
        b.ready();
        b.set_level(c.from);
        b.step();
        ASSERT_EQ(b.shown(b.fuel->fuellowcanvas), c.from == 0);
        ASSERT_TRUE(top_up.call("mazotverreklam"));
        EXPECT_FLOAT_EQ(b.level(), c.to);
        EXPECT_FALSE(b.shown(b.fuel->fuellowcanvas));
        // The engine is not restarted; the key is usable from the next fuel step.
        EXPECT_FALSE(b.car->engineRunning);
        b.step();
        EXPECT_TRUE(b.fuel->enginestart->interactable);
        EXPECT_TRUE(b.fuel->enginestartcode->enabled());
    }
}

TEST(FuelGauge, StartHintOnlyWithTheEngineOffAndMoreThanAFifthOfATank) {
    struct Case {
        bool engine;
        float level;
        bool shown;
    } cases[] = {{false, 0.21f, true}, {false, 0.2f, false}, {false, 0.1f, false}, {true, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "engine " << c.engine << " level " << c.level);
        FuelBench b;
        b.step(110);
        ASSERT_TRUE(b.shown(b.fuel->startarrow));
        b.car->engineRunning = c.engine;
        b.set_level(c.level);
        b.step();
        EXPECT_EQ(b.shown(b.fuel->startarrow), c.shown);
    }
}

class HintArrow : public ::testing::Test {
protected:
    HintArrow() {
        SceneObject& o = e.create_object("startarrow");
        arrow = o.add_component<startarrow>();
        arrow->arrow = o.add_component<Image>();
        o.set_active(false);
    }
    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 50 + 0.5); i < n; ++i) e.frame(0.02);
    }
    bool graphic() const { return arrow->arrow->enabled(); }
    Engine e;
    Ref<startarrow> arrow;
};

TEST_F(HintArrow, ShowsForTenSecondsEachTimeItsObjectComesOn) {
    arrow->object().set_active(true);
    EXPECT_TRUE(graphic());
    run(9.9);
    EXPECT_TRUE(graphic());
    run(0.2);
    EXPECT_FALSE(graphic());
    EXPECT_TRUE(arrow->object().active_self());  // the object stays on
    // Shown again at 10 s, off at 15 s and on at 16 s: the call due at 20 s is dropped and the
    // graphic lasts until 26 s.
    arrow->object().set_active(false);
    arrow->object().set_active(true);
    run(5);
    arrow->object().set_active(false);
    run(1);
    arrow->object().set_active(true);
    run(9.9);
    EXPECT_TRUE(graphic());
    run(0.2);
    EXPECT_FALSE(graphic());
}

TEST(FuelCanvasOnEnable, HidesItsObjectWhileThePanelShows) {
    Engine e;
    SceneObject& other = e.create_object("gas");
    SceneObject& panel = e.create_object("fuellowcanvas");
    panel.set_active(false);
    panel.add_component<fuelcanvasonenable>().kapat = other;
    e.frame(0.02);
    EXPECT_TRUE(other.active_self());
    panel.set_active(true);
    EXPECT_FALSE(other.active_self());
    panel.set_active(false);
    EXPECT_TRUE(other.active_self());
}

}  // namespace
}  // namespace citybus
