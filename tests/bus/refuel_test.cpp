// Refuelling at a station: the forecourt shows its bays, a bay charges the missing fuel and holds the
// bus while the tank fills, the hose reaches for the nearer filler cap.

#include <gtest/gtest.h>

#include "../missions/bus_bench.h"
#include "bus/fuel_point.h"
#include "bus/gasoline.h"
#include "bus/ropesystem.h"
#include "hud/noticecode.h"
#include "missions/car_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/render/line_renderer.h"
#include "state/save_keys.h"

namespace citybus::testing {
namespace {

SceneObject& trigger(Engine& e, const std::string& name, SceneObject* parent, Vec3 at, Vec3 size) {
    SceneObject& o = e.create_object(name, parent);
    o.set_position(at);
    auto& box = o.add_component<BoxCollider>();
    box.isTrigger = true;
    box.size = size;
    return o;
}

SceneObject& marker(Engine& e, const std::string& name, SceneObject* parent, Vec3 at) {
    SceneObject& o = e.create_object(name, parent);
    o.set_position(at);
    return o;
}

// A bus 40 m short of a forecourt (20 m wide, 40 m long, centred on the origin) with one pump bay in
// the middle; the pump stands 3 m to the right of the bay's centre line with its hose of three
// segments. The notice panel, its two fuel groups and the not-enough-money panel, all hidden.
class Forecourt : public ::testing::Test {
protected:
    Forecourt() : b(Vec3(0, 0, -40)) {
        Engine& e = b.engine;
        SceneObject& bus = *b.bus.root;
        marker(e, "fuelcube", &bus, {-1.29f, 1, -40 - 4.4f}).set_tag("fuelcube");
        marker(e, "fuelcube2", &bus, {1.29f, 1, -40 - 4.4f}).set_tag("fuelcube2");
        auto& cars = e.create_object("CarManager").add_component<CarManager>();
        cars.Cars = {Ref<SceneObject>(bus)};
        cars.spawnpoints = {Ref<SceneObject>(marker(e, "SpawnPoint0", nullptr, {0, 0, -40}))};

        bar = e.create_object("fuelbar").add_component<Image>();
        bar->filled = true;
        SceneObject& container = e.create_object("notice");
        auto& code = container.add_component<noticecode>();
        notice = container;
        noticefuelup = e.create_object("noticefuelup", &container);
        noticefuelmoney = e.create_object("noticefuelmoney", &container);
        code.noticegroups = {noticefuelup, noticefuelmoney};
        for (auto* o : {&*noticefuelup, &*noticefuelmoney, &container}) o->set_active(false);
        moneytex = e.create_object("noticemoneytex", noticefuelup.get()).add_component<Text>();
        broke = e.create_object("fuelnotmoneycanvas");
        broke->set_active(false);

        SceneObject& area = trigger(e, "Area", nullptr, {0, 3, 0}, {20, 6, 40});
        points = e.create_object("Points", &area);
        station = area.add_component<Gasoline>();
        station->points = points;
        SceneObject& bay = trigger(e, "Bay0", points.get(), {0, 2.25f, 0}, {3.4f, 4.5f, 13});
        SceneObject& hose = e.create_object("Hose", &bay);
        rest = marker(e, "NozzleRest", &bay, {2.45f, 1.3f, 0});
        auto& rope = hose.add_component<ropesystem>();
        for (Vec3 p : {Vec3(3, 1.75f, 0), Vec3(2.9f, 1.1f, 0), Vec3(2.45f, 1.3f, 0)})
            rope.ropeparts.push_back(marker(e, "HoseSeg", &hose, p));
        rope.linecode = hose.add_component<LineRenderer>();
        rope.kafabaslangic = rest;
        hose_code = rope;
        pump_light = e.create_object("PumpRunning", &bay);
        pump_light->set_active(false);

        auto& p = bay.add_component<FuelPoint>();
        p.fuelvalue = bar;
        p.fuelnotmoneycanvas = broke;
        p.notice = notice;
        p.noticefuelmoney = noticefuelmoney;
        p.noticefuelup = noticefuelup;
        p.noticemoneytex = moneytex;
        p.ropeobject = hose;
        p.fuelpump = pump_light;
        pump = p;
        b.seconds(1.5);  // everything has started; the hose has drawn its resting pose and stopped
    }

    void set_level(float v) { bar->fillAmount = v; }
    float level() const { return bar->fillAmount; }
    int money() { return b.engine.save().get_int(keys::money); }
    void set_money(int m) { b.engine.save().set_int(keys::money, m); }
    RigidbodyConstraints hold() const { return b.bus.body->constraints; }
    // Puts the bus at rest in the middle of the bay, facing along it.
    void park() { b.bus.body->teleport({0, 0, 0}, Quat(1, 0, 0, 0)); }
    // Fixed steps (0.02 s each) until the fill ends, from now.
    int steps_until_full(int limit = 2000) {
        const uint64_t from = b.engine.time().fixed_step_count;
        for (int i = 0; i < limit * 4 && pump->doldur; ++i) b.frame();
        return static_cast<int>(b.engine.time().fixed_step_count - from);
    }

    BusBench b;
    Ref<Image> bar;
    Ref<SceneObject> notice, noticefuelup, noticefuelmoney, broke, points, rest, pump_light;
    Ref<Text> moneytex;
    Ref<Gasoline> station;
    Ref<ropesystem> hose_code;
    Ref<FuelPoint> pump;
};

TEST_F(Forecourt, TheBaysAreLiveOnlyWhileTheBusIsOnTheForecourt) {
    EXPECT_FALSE(points->active_self());
    b.bus.controller->drive({0.6f, 0, 0, 0});
    ASSERT_TRUE(b.run_until([&] { return points->active_self(); }, 20));
    EXPECT_GT(b.bus.root->position().z + 6, -20.5f);  // the front has reached the forecourt
    // Full tank: through the bay and out the far side, nothing bought, nothing held.
    set_money(10000);
    ASSERT_TRUE(b.run_until([&] { return !points->active_self(); }, 30));
    EXPECT_GT(b.bus.root->position().z - 6, 19.5f);
    EXPECT_EQ(money(), 10000);
    EXPECT_EQ(hold(), RigidbodyConstraints::None);
    EXPECT_FALSE(pump->doldur);
}

TEST_F(Forecourt, EntryChargesTheMissingFuelOrShowsThePanel) {
    struct Case {
        float level;
        int money;
        int left;          // in the wallet afterwards
        bool fills;        // a fill starts, the bus is held
        bool broke_panel;  // the not-enough-money panel
        const char* label;
    } cases[] = {
        {0.5f, 10000, 7500, true, false, "-2500 $"},
        {0, 6000, 1000, true, false, "-5000 $"},
        {0.9699f, 10000, 9850, true, false, "-150 $"},
        {0.9f, 501, 1, true, false, "-500 $"},
        {0.5f, 2500, 2500, false, true, ""},  // exactly the price is not enough
        {0.5f, 0, 0, false, true, ""},
        {0.98f, 10000, 10000, false, false, ""},  // nothing to buy
        {1, 0, 0, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " money " << c.money);
        set_level(c.level);
        set_money(c.money);
        moneytex->text = "";
        park();
        b.seconds(0.1);
        EXPECT_TRUE(points->active_self());
        EXPECT_FLOAT_EQ(pump->fuelup, 1 - c.level);
        EXPECT_FLOAT_EQ(pump->fuelmoney, (1 - c.level) * 5000);
        EXPECT_EQ(money(), c.left);
        EXPECT_EQ(pump->doldur, c.fills);
        EXPECT_EQ(hold(), c.fills ? RigidbodyConstraints::FreezeAll : RigidbodyConstraints::None);
        EXPECT_EQ(broke->active_self(), c.broke_panel);
        EXPECT_EQ(noticefuelup->active_self(), c.fills);
        EXPECT_EQ(notice->active_self(), c.fills);
        EXPECT_EQ(moneytex->text, c.label);
        // The hose is switched on for every entry, bought or not.
        EXPECT_TRUE(hose_code->enabled());
        if (c.fills) {
            EXPECT_GT(level(), c.level);
        } else {
            EXPECT_FLOAT_EQ(level(), c.level);
        }
        // Out of the station again, back to the start.
        steps_until_full();
        broke->set_active(false);
        b.bus.body->teleport({0, 0, -40}, Quat(1, 0, 0, 0));
        b.seconds(4);
        ASSERT_FALSE(points->active_self());
        notice->set_active(false);
        noticefuelup->set_active(false);
        noticefuelmoney->set_active(false);
    }
}

TEST_F(Forecourt, AFillTakesFifteenSecondsForAWholeTankAndHoldsTheBusFast) {
    struct Case {
        float level;
        float seconds;
    } cases[] = {{0.5f, 7.5f}, {0, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        set_level(c.level);
        set_money(10000);
        park();
        ASSERT_TRUE(b.run_until([&] { return pump->doldur; }, 1));
        const float started_at = level();
        const Vec3 at = b.bus.root->position();
        const Vec3 heading = b.bus.root->forward();
        // Full throttle and full lock against the hold.
        b.bus.controller->drive({1, 0, 1, 0});
        // Triggers come after the step's own work: the fill starts with the next step.
        EXPECT_FLOAT_EQ(started_at, c.level);
        const int steps = steps_until_full();
        EXPECT_NEAR(steps * 0.02f, c.seconds, 0.021f);
        EXPECT_FLOAT_EQ(level(), 1);
        EXPECT_LT(distance(b.bus.root->position(), at), 0.01f);
        EXPECT_GT(glm::dot(b.bus.root->forward(), heading), 0.99999f);
        // Full: let go, the pump stops, the nozzle goes home, the fill notice replaces the charge.
        EXPECT_EQ(hold(), RigidbodyConstraints::None);
        EXPECT_FALSE(pump_light->active_self());
        EXPECT_FALSE(hose_code->active);
        EXPECT_TRUE(noticefuelmoney->active_self());
        EXPECT_TRUE(notice->active_self());
        b.seconds(2);
        EXPECT_GT(distance(b.bus.root->position(), at), 0.5f);  // it drives off
        b.bus.controller->release_drive();
        b.bus.body->teleport({0, 0, -40}, Quat(1, 0, 0, 0));
        b.seconds(4);
        noticefuelmoney->set_active(false);
    }
}

TEST_F(Forecourt, WhileFillingThePumpRunsAndTheNoticeTimerStartsAfresh) {
    set_level(0.5f);
    set_money(10000);
    notice->set_active(true);
    b.seconds(6);  // the notice panel has 4 s left
    park();
    ASSERT_TRUE(b.run_until([&] { return pump->doldur; }, 1));
    b.seconds(0.05);
    EXPECT_TRUE(pump_light->active_self());
    EXPECT_TRUE(hose_code->active);
    EXPECT_TRUE(hose_code->enabled());
    b.seconds(5);
    EXPECT_TRUE(notice->active_self());  // restarted at the entry: open 10 s from there
    // Driving in again mid-fill charges nothing more and does not start over.
    const float level_now = level();
    pump->OnTriggerEnter(*b.bus.carcol->get_component<Collider>());
    EXPECT_EQ(money(), 7500);
    EXPECT_TRUE(pump->doldur);
    EXPECT_FLOAT_EQ(level(), level_now);
    // 3 s after the fill the hose stops and "reklam" is logged.
    steps_until_full();
    const double full_at = b.now();
    EXPECT_FALSE(b.engine.log().contains("reklam"));
    b.seconds(2.9);
    EXPECT_TRUE(hose_code->enabled());
    b.seconds(0.2);
    EXPECT_FALSE(hose_code->enabled());
    EXPECT_TRUE(b.engine.log().contains("reklam"));
    EXPECT_NEAR(b.engine.log().lines().back().time, full_at + 3, 0.05);
}

TEST_F(Forecourt, TheHoseIsDrawnInItsRestingPoseEachTimeTheBaysComeOn) {
    LineRenderer& line = *hose_code->linecode;
    EXPECT_FALSE(hose_code->enabled());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        hose_code->ropeparts.back()->set_position({2, 1, 1});  // left off its hook
        points->set_active(true);
        EXPECT_TRUE(hose_code->enabled());
        b.seconds(0.45);
        EXPECT_TRUE(hose_code->enabled());
        ASSERT_EQ(line.position_count(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(line.get_position(i), hose_code->ropeparts[i]->position());
        EXPECT_LT(distance(hose_code->ropeparts.back()->position(), rest->position()), 0.01f);
        b.seconds(0.1);
        EXPECT_FALSE(hose_code->enabled());
        points->set_active(false);
    }
}

// The hose on its own: the nozzle reaches for the nearer cap, "fuelcube2" on a tie, and goes home.
class Hose : public ::testing::Test {
protected:
    Hose() {
        for (Vec3 p : {Vec3(0, 2, 0), Vec3(0.5f, 1.5f, 0), Vec3(1, 1, 0)})
            parts.push_back(&marker(e, "seg", nullptr, p));
        rest = &marker(e, "rest", nullptr, {1, 1, 0});
        cap = &marker(e, "cap", nullptr, {-2, 1, 4});
        cap->set_tag("fuelcube");
        cap2 = &marker(e, "cap2", nullptr, {2, 1, 4});
        cap2->set_tag("fuelcube2");
        SceneObject& o = e.create_object("hose");
        rope = &o.add_component<ropesystem>();
        for (SceneObject* p : parts) rope->ropeparts.push_back(p);
        rope->linecode = o.add_component<LineRenderer>();
        rope->kafabaslangic = rest;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) e.frame(0.02);
    }
    Vec3 nozzle() const { return parts.back()->position(); }
    Engine e;
    std::vector<SceneObject*> parts;
    SceneObject *rest, *cap, *cap2;
    ropesystem* rope;
};

TEST_F(Hose, FindsTheCapsAfterASecondAndPicksTheNearerOne) {
    step(45);
    EXPECT_FALSE(rope->depo[0]);
    step(10);
    EXPECT_EQ(rope->depo[0].get(), cap);
    EXPECT_EQ(rope->depo[1].get(), cap2);
    step();
    EXPECT_EQ(rope->selectdepo.get(), cap2);  // the same distance from the pump end
    cap->set_position({-1.9f, 1, 4});
    step();
    EXPECT_EQ(rope->selectdepo.get(), cap);
    cap->set_position({-2.1f, 1, 4});
    step();
    EXPECT_EQ(rope->selectdepo.get(), cap2);
}

TEST_F(Hose, TheNozzleClosesInOnTheCapWhileFillingAndOnItsRestAfter) {
    step(60);
    rope->active = true;
    Vec3 from = nozzle();
    step();
    // A tenth of the way per 0.02 s step towards the cap.
    EXPECT_LT(distance(nozzle(), glm::mix(from, cap2->position(), 0.1f)), 1e-4f);
    step(100);
    EXPECT_LT(distance(nozzle(), cap2->position()), 1e-3f);
    // Only the nozzle moves; the line goes through every segment.
    EXPECT_EQ(parts[0]->position(), Vec3(0, 2, 0));
    EXPECT_EQ(parts[1]->position(), Vec3(0.5f, 1.5f, 0));
    ASSERT_EQ(rope->ropevectors.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rope->ropevectors[i], parts[i]->position());
        EXPECT_EQ(rope->linecode->get_position(i), parts[i]->position());
    }
    rope->active = false;
    from = nozzle();
    step();
    EXPECT_LT(distance(nozzle(), glm::mix(from, rest->position(), 0.2f)), 1e-4f);
    step(60);
    EXPECT_LT(distance(nozzle(), rest->position()), 1e-3f);
}

}  // namespace
}  // namespace citybus::testing
