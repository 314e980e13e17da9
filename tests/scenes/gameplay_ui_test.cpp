/*
 * Builds the gameplay UI in a one-scene engine, then clicks its buttons, switches its panels and
 * lets frames pass to see what the menu and controls do. A fixture loads the scene and links the
 * menu to a mission system that is switched off, so tests set the job state by hand. Clicks are
 * refused for a second after the driving panel appears, so most tests first run 1.1 seconds of
 * frames. Quality, frame rate, volume and vehicle settings are global, and the fixture puts them
 * back after each test.
 */
#include "scenes/gameplay_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "missions/mission_system.h"
#include "platform/audio/audio_listener.h"
#include "platform/kits/vehicle/vehicle_kit_settings.h"
#include "platform/quality.h"
#include "platform/scene_manager.h"

namespace citybus {
namespace {

// The colour of a selected button, 235/255 and 4/255 in green and blue. It is compared for exact
// equality, so the digits matter.
const Color kYellow{1, 0.92156863f, 0.015686275f, 1};

// The engine is declared first and so destroyed last, after the UI references and the board
// pointer that lead into its scene.
class GamePlayUiTest : public ::testing::Test {
protected:
    GamePlayUiTest() {
        // Loading runs build() before the constructor returns. That works because the members are
        // already initialised when the body starts, so their default values cannot overwrite what
        // build() stores.
        engine.scenes().register_scene("GamePlay", [this] { return build(this); });
        engine.scenes().load_now("GamePlay");
    }
    ~GamePlayUiTest() override {
        QualitySettings::set_level(QualitySettings::kStartLevel);
        Application::set_target_frame_rate(Application::kStartFrameRate);
        AudioListener::set_volume(1);
        vehicle_kit_settings() = VehicleKitSettings{};
    }
    // The fixture comes in as a parameter, which a coroutine copies into its own frame. Captures
    // of a coroutine lambda would instead die with the lambda object.
    static BuildSteps build(GamePlayUiTest* t) {
        t->ui = build_gameplay_ui();
        t->board = &Engine::current().create_object("MissionSystem").add_component<MissionSystem>();
        // Switched off so that it does not change the job state by itself while a test runs.
        t->board->set_enabled(false);
        t->ui.menu->missioncode = *t->board;
        // Nothing here needs spreading over several steps; this statement is what makes the
        // function a coroutine.
        co_return;
    }
    // Runs whole frames at 60 a second. Rounding absorbs float error, so 1.1 gives 66 frames and
    // never 65.
    void seconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s * 60)); i < n; ++i) engine.frame(1.0 / 60);
    }
    // True only if the object and all its parents are active. Tests that need the object's own
    // flag read active_self() instead.
    static bool on(const Ref<SceneObject>& o) { return o->active_in_hierarchy(); }
    // Runs the bindings directly instead of going through click(), because a held control has
    // separate down and up events.
    static void press(const Ref<Button>& b) { run_bindings(b->onDown); }
    static void release(const Ref<Button>& b) { run_bindings(b->onUp); }

    Engine engine;
    GamePlayUi ui;
    MissionSystem* board = nullptr;
};

TEST_F(GamePlayUiTest, StartsInTheDrivingState) {
    // A few frames let the start-up code run, such as the menu closing the job list.
    seconds(0.1f);
    EXPECT_TRUE(on(ui.drivecanvas));
    for (const Ref<SceneObject>* hidden :
         {&ui.missioncanvas, &ui.pausecanvas, &ui.settingspanel, &ui.finishcanvas, &ui.notice, &ui.busortala,
          &ui.adscoming, &ui.trackui})
        EXPECT_FALSE((*hidden)->active_self()) << (*hidden)->name();
    // The own flag is checked because these sit in the notice container, which is hidden as well:
    // a notice left on would look hidden now and appear as soon as the container opens.
    for (const Ref<SceneObject>* n :
         {&ui.noticeintrailer, &ui.noticetarget, &ui.noticemoney, &ui.noticefuelin})
        EXPECT_FALSE((*n)->active_self()) << (*n)->name();
    EXPECT_FALSE(ui.newmissionui->active_self()) << "the menu closes the job list at start";
    EXPECT_FALSE(ui.blur->enabled());
    EXPECT_TRUE(on(ui.steerbuttons));
    EXPECT_FALSE(on(ui.steerwheelgroup));

    // Gauges as the bus systems expect them.
    EXPECT_TRUE(ui.fuelvalue->filled);
    EXPECT_FLOAT_EQ(ui.fuelvalue->fillAmount, 1);
    EXPECT_EQ(ui.fuelvaluetex->text, "%100");
    // The distance text must be found by its tag, and it must be the same object that the UI
    // struct holds.
    EXPECT_EQ(engine.find_with_tag("disttex"), &ui.disttex->object());
    EXPECT_EQ(ui.disttex->text, "到达目的地!");
    EXPECT_EQ(ui.enginestart->get_component<DashboardButton>(), ui.enginestartcode.get());
    EXPECT_EQ(ui.mobil->gasButton.get(), ui.gas.get());
    EXPECT_EQ(ui.mobil->brakeButton.get(), ui.brake.get());
    // The sizes must stop the test when wrong, since the loop below indexes all five jobs.
    ASSERT_EQ(ui.jobbuttons.size(), 5u);
    ASSERT_EQ(ui.MissionDistanceTex.size(), 5u);
    ASSERT_EQ(ui.MissionMoneyTex.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(ui.MissionDistanceTex[k]->text, "0 KM");
        EXPECT_EQ(ui.MissionMoneyTex[k]->text, "0 $");
        EXPECT_TRUE(ui.jobbuttons[k]->onClick.empty()) << "job " << k + 1 << " is the scene's to bind";
    }
}

TEST_F(GamePlayUiTest, EveryButtonHasItsOwnNameForScripts) {
    std::map<std::string, int> names;
    // A name used by two buttons would count 2 here, and a script looking it up could reach the
    // wrong one.
    for (Button* b : engine.find_all<Button>(true)) ++names[b->object().name()];
    EXPECT_GE(names.size(), 30u);
    for (const auto& [name, count] : names) EXPECT_EQ(count, 1) << name;
}

TEST_F(GamePlayUiTest, LaysEverythingOutOnTheScreenWithoutOverlaps) {
    seconds(0.1f);
    const UiRect screen{0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight};
    for (const auto& o : engine.objects()) {
        // The engine's list can hold empty entries and objects about to go, which have no layout
        // worth checking.
        if (!o || o->destroying()) continue;
        const auto* rt = o->get_component<RectTransform>();
        if (!rt) continue;
        const UiRect r = rt->rect();
        // Two opposite corners are enough, because the rectangles are not rotated.
        EXPECT_TRUE(screen.contains(r.x, r.y) && screen.contains(r.x + r.w, r.y + r.h))
            << o->name() << " at " << r.x << "," << r.y << " size " << r.w << "x" << r.h;
    }
    // The boards sit in the middle of the screen.
    for (const Ref<SceneObject>* c :
         {&ui.missioncanvas, &ui.pausecanvas, &ui.settingspanel, &ui.finishcanvas}) {
        // The canvas object is only the parent; its first child is the board that has to be
        // centred on 640, 360.
        const UiRect r = (*c)->children().front()->get_component<RectTransform>()->rect();
        EXPECT_FLOAT_EQ(r.x + r.w / 2, 640) << (*c)->name();
        EXPECT_FLOAT_EQ(r.y + r.h / 2, 360) << (*c)->name();
    }
    // Nothing drawn covers a sibling that is shown at the same time.
    for (const auto& o : engine.objects()) {
        if (!o || !o->get_component<RectTransform>()) continue;
        std::vector<std::pair<std::string, UiRect>> shown;
        // Only siblings that are active and drawn or clickable are compared. Hidden ones may share
        // a place, as the map button and its close button are never shown together.
        for (SceneObject* c : o->children())
            if (c->active_self() && (c->get_component<UiElement>() || c->get_component<Button>()))
                shown.emplace_back(c->name(), c->get_component<RectTransform>()->rect());
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const UiRect &a = shown[i].second, &b = shown[j].second;
                // Touching edges count as apart: a box from 0 to 100 and one starting at 100 do
                // not overlap.
                const bool apart =
                    a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                EXPECT_TRUE(apart) << o->name() << ": " << shown[i].first << " overlaps " << shown[j].first;
            }
    }
    // Fuel top-left, pedals bottom-right, steering bottom-left.
    const UiRect fuel = ui.fuelvalue->object().parent()->parent()->get_component<RectTransform>()->rect();
    EXPECT_LT(fuel.x, 100);
    EXPECT_LT(fuel.y, 100);
    const UiRect gas = ui.gasbutton->get_component<RectTransform>()->rect();
    EXPECT_GT(gas.x, 1000);
    EXPECT_GT(gas.y + gas.h, 650);
    const UiRect left = ui.leftbutton->get_component<RectTransform>()->rect();
    EXPECT_LT(left.x, 100);
    EXPECT_GT(left.y + left.h, 600);
}

TEST_F(GamePlayUiTest, PauseAndResumeButtonsSwapThePanels) {
    seconds(0.5f);
    // Half a second is too early and the click is refused; 0.6 more makes 1.1 and it is accepted.
    EXPECT_FALSE(ui.pausebutton->click()) << "input waits a second after the driving panel shows";
    seconds(0.6f);
    ASSERT_TRUE(ui.pausebutton->click());
    // Pausing slows time to a tenth and does not stop it.
    EXPECT_FLOAT_EQ(Time::time_scale(), 0.1f);
    EXPECT_TRUE(ui.blur->enabled());
    EXPECT_TRUE(on(ui.pausecanvas));
    EXPECT_FALSE(on(ui.drivecanvas));

    ASSERT_TRUE(ui.resumebutton->click());
    EXPECT_FLOAT_EQ(Time::time_scale(), 1);
    EXPECT_FALSE(ui.blur->enabled());
    EXPECT_FALSE(on(ui.pausecanvas));
    EXPECT_TRUE(on(ui.drivecanvas));
    EXPECT_FALSE(ui.settingsbutton->click()) << "the panel came back: input pauses again";
    seconds(1.1f);
    EXPECT_TRUE(ui.settingsbutton->click());

    ASSERT_TRUE(ui.pausebutton->click());
    // The pause panel takes clicks at once, with no wait like that of the driving panel. Leaving
    // for the garage must also restore the time scale, or the slow motion would carry over.
    ASSERT_TRUE(ui.pausegarage->click());
    EXPECT_FLOAT_EQ(Time::time_scale(), 1);
    // The garage call is delayed, so the test checks that it is queued and does not wait for it to
    // run.
    EXPECT_TRUE(ui.menu->IsCallPending("garageac"));
}

TEST_F(GamePlayUiTest, SettingsButtonsReachTheMenu) {
    seconds(1.1f);
    ASSERT_TRUE(ui.settingsbutton->click());
    EXPECT_TRUE(on(ui.settingspanel));
    EXPECT_EQ(ui.Settingsbt->color, kYellow);

    ASSERT_TRUE(ui.highbutton->click());
    EXPECT_EQ(QualitySettings::level(), 5);
    EXPECT_EQ(ui.High->color, kYellow);
    ASSERT_TRUE(ui.lowbutton->click());
    EXPECT_EQ(QualitySettings::level(), 0);
    ASSERT_TRUE(ui.mediumbutton->click());
    EXPECT_EQ(QualitySettings::level(), 2);

    ASSERT_TRUE(ui.steerbutton->click());
    // Mode 2 shows the wheel in place of the arrow buttons; mode 0, set last, goes back to the
    // arrows.
    EXPECT_EQ(ui.mobil->mobileController, 2);
    EXPECT_EQ(ui.steer->color, kYellow);
    EXPECT_TRUE(on(ui.steerwheelgroup));
    EXPECT_FALSE(on(ui.steerbuttons));
    ASSERT_TRUE(ui.accelobutton->click());
    EXPECT_EQ(ui.mobil->mobileController, 1);
    ASSERT_TRUE(ui.arrowbutton->click());
    EXPECT_EQ(ui.mobil->mobileController, 0);
    EXPECT_EQ(ui.arrow->color, kYellow);

    // One button does both: the first click mutes and shows the sound-off image, the second undoes
    // both.
    ASSERT_TRUE(ui.soundbutton->click());
    EXPECT_EQ(AudioListener::volume(), 0);
    EXPECT_TRUE(on(ui.soundofimage));
    ASSERT_TRUE(ui.soundbutton->click());
    EXPECT_EQ(AudioListener::volume(), 1);
    EXPECT_FALSE(on(ui.soundofimage));

    ASSERT_TRUE(ui.settingsclose->click());
    EXPECT_FALSE(on(ui.settingspanel));
    EXPECT_EQ(ui.Settingsbt->color, Color::white());
}

TEST_F(GamePlayUiTest, MapButtonOpensTheBigMapAndGivesWayToItsCloseButton) {
    seconds(1.1f);
    ASSERT_TRUE(ui.bigmap->click());
    EXPECT_TRUE(ui.menu->bigline);
    EXPECT_FALSE(on(ui.bigmap->object()));
    EXPECT_TRUE(on(ui.bigmapclose->object()));
    ASSERT_TRUE(ui.bigmapclose->click());
    EXPECT_FALSE(ui.menu->bigline);
    EXPECT_TRUE(on(ui.bigmap->object()));
    EXPECT_FALSE(on(ui.bigmapclose->object()));
}

TEST_F(GamePlayUiTest, ResultAndBoardButtonsLeadToTheNextJob) {
    seconds(1.1f);
    // Sets up the end of a job by hand, with the result panel open, the blur on and a job still
    // marked active.
    ui.finishcanvas->set_active(true);
    ui.blur->set_enabled(true);
    board->missionactive = true;
    // The job ends at once, but the job board opens only after a delay, which the next 3.1 seconds
    // cover.
    ASSERT_TRUE(ui.nextbutton->click());
    EXPECT_FALSE(board->missionactive);
    seconds(3.1f);
    EXPECT_TRUE(on(ui.missioncanvas));
    EXPECT_TRUE(on(ui.newmissionui));
    EXPECT_FALSE(on(ui.finishcanvas));
    EXPECT_FALSE(on(ui.drivecanvas));
    EXPECT_TRUE(on(ui.noticemoney)) << "the pay notice showed on the way";

    ASSERT_TRUE(ui.missionclose->click());
    EXPECT_TRUE(on(ui.drivecanvas));
    EXPECT_FALSE(on(ui.missioncanvas));
    EXPECT_FALSE(ui.blur->enabled());

    ui.finishcanvas->set_active(true);
    seconds(1.1f);  // the driving panel's input pause
    ASSERT_TRUE(ui.finishrestart->click());
    EXPECT_TRUE(ui.menu->IsCallPending("restartac"));
}

TEST_F(GamePlayUiTest, HeldControlsAndTheEngineKey) {
    seconds(1.1f);
    struct Case {
        const char* name;
        Ref<Button> button;
        // A function and not a stored value, because the state must be read again after each press
        // and release, and the controls need not share a type.
        std::function<bool()> pressed;
    };
    const Case cases[] = {
        {"gas", ui.gasbutton, [&] { return ui.gas->pressed; }},
        {"brake", ui.brakebutton, [&] { return ui.brake->pressed; }},
        {"left", ui.leftbutton, [&] { return ui.left->pressed; }},
        {"right", ui.rightbutton, [&] { return ui.right->pressed; }},
        {"wheel", ui.steeringwheel->get_component<Button>(), [&] { return ui.steeringwheel->pressed; }},
    };
    for (const Case& c : cases) {
        press(c.button);
        EXPECT_TRUE(c.pressed()) << c.name;
        release(c.button);
        EXPECT_FALSE(c.pressed()) << c.name;
    }
    // The engine key is not clicked: its one binding is checked as data, by target and operation.
    ASSERT_EQ(ui.enginestart->onClick.size(), 1u);
    EXPECT_EQ(ui.enginestart->onClick[0].target.get(), ui.enginestartcode.get());
    EXPECT_EQ(ui.enginestart->onClick[0].op, "press");
}

TEST_F(GamePlayUiTest, EachNoticeReplacesTheOthersAndTheContainerClosesThemAll) {
    seconds(0.1f);
    // The container has to be active before the single notices can take effect.
    ui.notice->set_active(true);
    ui.noticeintrailer->set_active(true);
    ui.noticemoneytex->text = "+205$";
    // No frame runs between this and the checks, so the earlier notice must go off within the call
    // itself.
    ui.noticefuelin->set_active(true);
    EXPECT_FALSE(ui.noticeintrailer->active_self());
    EXPECT_TRUE(ui.noticefuelin->active_self());
    ui.noticetarget->set_active(true);
    EXPECT_FALSE(ui.noticefuelin->active_self());
    // Ten seconds close the container, and the last notice loses its own flag too, so it does not
    // reappear when the container next opens.
    seconds(10.1f);
    EXPECT_FALSE(ui.notice->active_self());
    EXPECT_FALSE(ui.noticetarget->active_self());
}

}  // namespace
}  // namespace citybus
