// The garage's small parts on fixtures of their own: the tune of a bus, the rim sets' swap, the
// swipe list, the scroll resets, the spoiler's paint and the colour picker; and the garage's
// settings start on its real scene.
#include <gtest/gtest.h>

#include "garage/menu_manager.h"
#include "garage/scrollzero.h"
#include "garage/scroolbarzero.h"
#include "garage/spoilercolors.h"
#include "garage/swipe_menu.h"
#include "garage/tune_system.h"
#include "garage/wheels_on_enable.h"
#include "platform/kits/colorpicker/color_picker.h"
#include "platform/kits/vehicle/vehicle_kit_settings.h"
#include "platform/quality.h"
#include "platform/render/material.h"
#include "platform/scene_manager.h"
#include "scenes/scene_names.h"
#include "scenes/scenes.h"
#include "state/save_keys.h"

namespace citybus {
namespace {

const Color kYellow{1, 0.92156863f, 0.015686275f, 1};
const Color kWhite{1, 1, 1, 1};

class GarageParts : public ::testing::Test {
protected:
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    Engine engine;
};

// A bus with three rim sets (two rim meshes each, swapped by WheelsOnEnable), three spoilers, a
// companion and two pivots moved off their wheels.
struct TunedBus {
    explicit TunedBus(Engine& e) {
        SceneObject& root = e.create_object("bus");
        for (int w = 0; w < 2; ++w) {
            SceneObject& wheel = e.create_object("wheel", &root);
            SceneObject& pivot = e.create_object("pivot", &wheel);
            pivot.set_local_position({0.3f, -0.2f, 0.1f});
            pivots.push_back(&pivot);
            for (int k = 0; k < 3; ++k) {
                SceneObject& mesh = e.create_object("rim" + std::to_string(k), &pivot);
                mesh.set_active(k == 0);
                meshes[k].push_back(&mesh);
            }
        }
        for (int k = 0; k < 3; ++k) {
            SceneObject& set = e.create_object("set" + std::to_string(k), &root);
            auto& swap = set.add_component<WheelsOnEnable>();
            for (int j = 0; j < 3; ++j)
                for (SceneObject* m : meshes[j]) {
                    swap.otherwheelsall.push_back(*m);
                    if (j == k) swap.wheels.push_back(*m);
                }
            set.set_active(k == 0);
            sets.push_back(&set);
            SceneObject& spoiler = e.create_object("spoiler" + std::to_string(k), &root);
            spoiler.set_active(k == 0);
            spoilers.push_back(&spoiler);
        }
        girl = &e.create_object("girl", &root);
        girl->set_active(false);
        tune = &root.add_component<TuneSystem>();
        for (int k = 0; k < 3; ++k) {
            tune->Wheels.push_back(*sets[k]);
            tune->Spoilers.push_back(*spoilers[k]);
        }
        tune->girl = *girl;
        for (SceneObject* p : pivots) tune->WheelsPivotZero.push_back(*p);
    }
    // Which rim meshes show, set by set.
    std::vector<bool> meshes_on() const {
        std::vector<bool> on;
        for (const auto& set : meshes)
            for (SceneObject* m : set) on.push_back(m->active_self());
        return on;
    }
    TuneSystem* tune = nullptr;
    std::vector<SceneObject*> sets, spoilers, pivots;
    std::vector<SceneObject*> meshes[3];
    SceneObject* girl = nullptr;
};

TEST_F(GarageParts, TheStoredChoiceDressesTheBusAndAnIndexOutOfRangeLeavesItAsBuilt) {
    struct Case {
        int wheelpref, spoilerpref, girlactive;
        int rims_shown, spoiler_shown;  // -1: as built (set 0, spoiler 0)
        bool girl;
    };
    const Case cases[] = {
        {2, 1, 1, 2, 1, true},
        {1, 2, 0, 1, 2, false},
        // The bus has three of each: a stored 5 is a rim set or spoiler it does not carry.
        {5, 5, 2, -1, -1, false},
        {-1, 7, 0, -1, -1, false},
    };
    for (const Case& c : cases) {
        Engine e;
        TunedBus bus(e);
        e.save().set_int(keys::wheelpref, c.wheelpref);
        e.save().set_int(keys::spoilerpref, c.spoilerpref);
        e.save().set_int(keys::girlactive, c.girlactive);
        e.frame(1.0 / 60);  // TuneSystem starts
        const int rims = c.rims_shown < 0 ? 0 : c.rims_shown;
        const int spoiler = c.spoiler_shown < 0 ? 0 : c.spoiler_shown;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(bus.sets[k]->active_self(), k == rims) << "wheelpref " << c.wheelpref << " set " << k;
            EXPECT_EQ(bus.spoilers[k]->active_self(), k == spoiler) << "spoilerpref " << c.spoilerpref;
            for (SceneObject* m : bus.meshes[k])
                EXPECT_EQ(m->active_self(), k == rims) << "rim mesh of set " << k;
        }
        EXPECT_EQ(bus.girl->active_self(), c.girl) << "girlactive " << c.girlactive;
        // The pivots go back to their wheels whatever the stored rims.
        for (SceneObject* p : bus.pivots) EXPECT_EQ(p->local_position(), Vec3(0));
    }
}

TEST_F(GarageParts, SwitchingOneRimSetOnLeavesExactlyItsMeshesShowing) {
    TunedBus bus(engine);
    frames(1);
    bus.sets[0]->set_active(false);
    EXPECT_EQ(bus.meshes_on(), std::vector<bool>(6, false));
    bus.sets[2]->set_active(true);
    EXPECT_EQ(bus.meshes_on(), (std::vector<bool>{false, false, false, false, true, true}));
    // A second set on takes over; the first one's meshes go.
    bus.sets[1]->set_active(true);
    EXPECT_EQ(bus.meshes_on(), (std::vector<bool>{false, false, true, true, false, false}));
}

TEST_F(GarageParts, TheSwipeListGrowsTheEntryAtTheBarAndShrinksTheOthers) {
    struct Case {
        float bar;
        int grown;  // -1: no entry's range holds the bar, nothing changes
    };
    // Three entries at 0, 0.5 and 1, each holding the bar within 0.25 of it (bounds excluded).
    for (const Case c : {Case{0.3f, 1}, Case{0.25f, -1}, Case{0.1f, 0}, Case{0.9f, 2}}) {
        Engine e;
        SceneObject& bar = e.create_object("bar");
        bar.add_component<Scrollbar>().value = c.bar;
        SceneObject& list = e.create_object("list");
        std::vector<SceneObject*> entries;
        for (int i = 0; i < 3; ++i) {
            entries.push_back(&e.create_object("entry", &list));
            entries.back()->set_local_scale(Vec3(1));
        }
        list.add_component<swipeMenu>().scrollbar = bar;
        e.frame(0.02);  // one fixed step
        for (int i = 0; i < 3; ++i) {
            const Vec3 s = entries[i]->local_scale();
            const float want = c.grown < 0 ? 1 : i == c.grown ? 1.02f : 0.98f;
            EXPECT_NEAR(s.x, want, 1e-5) << "bar " << c.bar << " entry " << i;
            EXPECT_NEAR(s.y, want, 1e-5) << "bar " << c.bar << " entry " << i;
            EXPECT_EQ(s.z, c.grown < 0 ? 1 : 0) << "bar " << c.bar << " entry " << i;
        }
        EXPECT_EQ(e.log().contains("Current Selected Level" + std::to_string(c.grown)), c.grown >= 0)
            << "bar " << c.bar;
    }
}

TEST_F(GarageParts, ScrollResetsPutTheListBackFromTheSecondOpening) {
    SceneObject& panel = engine.create_object("panel");
    SceneObject& content = engine.create_object("content", &panel);
    content.set_local_position({5, 0, 0});
    auto& zero = panel.add_component<scrollzero>();
    zero.startpos = content;
    SceneObject& barobject = engine.create_object("bar", &panel);
    auto& bar = barobject.add_component<Scrollbar>();
    barobject.add_component<Scroolbarzero>();
    frames(1);
    EXPECT_EQ(zero.say, 1);
    EXPECT_EQ(zero.v, Vec3(5, 0, 0));

    content.set_local_position({-40, 0, 0});
    bar.set_value(0.7f);
    panel.set_active(false);
    EXPECT_EQ(bar.value, 0);  // reset on the way out too
    bar.set_value(0.6f);
    panel.set_active(true);
    EXPECT_EQ(zero.say, 2);
    EXPECT_EQ(content.local_position(), Vec3(5, 0, 0));
    EXPECT_EQ(bar.value, 0);
}

TEST_F(GarageParts, TheSpoilerFollowsThePaintInTheGarageAndTakesItOnceOnTheRoad) {
    for (const char* scene : {"Garage", "GamePlay"}) {
        Engine e;
        const std::string paint = std::string("test_paint_") + scene,
                          wing = std::string("test_wing_") + scene;
        Material::get(paint)->color = {0.2f, 0.4f, 0.6f, 1};
        Material::get(wing)->color = kWhite;
        e.scenes().register_scene(scene, [&]() -> BuildSteps {
            auto& follow = Engine::current().create_object("spoilers").add_component<spoilercolors>();
            follow.TargetMaterial = paint;
            follow.SelectMaterial = wing;
            co_return;
        });
        ASSERT_TRUE(e.scenes().load_now(scene));
        e.frame(1.0 / 60);
        EXPECT_EQ(Material::find(wing)->color, (Color{0.2f, 0.4f, 0.6f, 1})) << scene;
        Material::get(paint)->color = {0.9f, 0.1f, 0.1f, 1};
        for (int i = 0; i < 3; ++i) e.frame(1.0 / 60);
        const Color want =
            std::string(scene) == "Garage" ? Color{0.9f, 0.1f, 0.1f, 1} : Color{0.2f, 0.4f, 0.6f, 1};
        EXPECT_EQ(Material::find(wing)->color, want) << scene;
    }
}

TEST_F(GarageParts, TheColourPickerPaintsItsMaterialAndKeepsItsAlpha) {
    auto paint = Material::get("test_picker_paint");
    paint->color = {1, 0, 0, 0.5f};
    SceneObject& o = engine.create_object("picker");
    auto& picker = o.add_component<ColorPicker>();
    picker.targetMaterial = "test_picker_paint";
    frames(1);
    // It starts from the material's own colour.
    EXPECT_NEAR(picker.hue, 0, 1e-5);
    EXPECT_NEAR(picker.saturation, 1, 1e-5);
    EXPECT_NEAR(picker.value, 1, 1e-5);
    picker.set_hsv(1.0f / 3, 1, 0.5f);
    EXPECT_NEAR(paint->color.r, 0, 1e-4);
    EXPECT_NEAR(paint->color.g, 0.5f, 1e-4);
    EXPECT_NEAR(paint->color.b, 0, 1e-4);
    EXPECT_EQ(paint->color.a, 0.5f);
    // Out of range picks are clamped; fields written by a script reach the material next frame.
    picker.hue = 2.0f / 3;
    picker.saturation = 1;
    picker.value = 1;
    frames(1);
    EXPECT_NEAR(paint->color.b, 1, 1e-4);
    EXPECT_NEAR(paint->color.r, 0, 1e-4);
    picker.set_hsv(-1, 3, 2);
    EXPECT_EQ(picker.hue, 0);
    EXPECT_EQ(picker.saturation, 1);
    EXPECT_EQ(picker.value, 1);
}

// Quality and frame rate belong to the platform for the whole run: every case puts them back.
struct QualityGuard {
    ~QualityGuard() {
        QualitySettings::set_level(QualitySettings::kStartLevel);
        Application::set_target_frame_rate(Application::kStartFrameRate);
        vehicle_kit_settings() = VehicleKitSettings{};
    }
};

TEST_F(GarageParts, TheGarageLightsTheStartingQualityAndSetsItsFrameRate) {
    QualityGuard guard;
    struct Case {
        int level;
        int lit;  // 0 Low, 1 Medium, 2 High
        int frame_rate;
    };
    // Levels 1, 3 and 4 come only as the platform's starting level (no button sets them).
    const Case cases[] = {{0, 0, 30}, {1, 0, 45}, {2, 1, 60}, {3, 1, 60}, {4, 1, 60}, {5, 2, 60}};
    for (const Case& c : cases) {
        Engine e;
        register_scenes(e.scenes());
        QualitySettings::set_level(c.level);
        Application::set_target_frame_rate(12);
        ASSERT_TRUE(e.scenes().load_now(kGarageScene));
        for (int i = 0; i < 3; ++i) e.frame(1.0 / 60);
        auto* menu = e.find<MenuManager>();
        ASSERT_NE(menu, nullptr);
        const Image* options[] = {menu->Low.get(), menu->Medium.get(), menu->High.get()};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(options[k]->color, k == c.lit ? kYellow : kWhite)
                << "level " << c.level << " option " << k;
        EXPECT_EQ(Application::target_frame_rate(), c.frame_rate) << "level " << c.level;
        // The medium button sets level 2 at 60 frames.
        menu->mediumsec();
        EXPECT_EQ(QualitySettings::level(), 2);
        EXPECT_EQ(Application::target_frame_rate(), 60);
    }
}

}  // namespace
}  // namespace citybus
