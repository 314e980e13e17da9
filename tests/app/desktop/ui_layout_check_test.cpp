/*
 * Builds UI trees, asks check_layout for the problems in a window of a given size and compares the
 * texts of what it reports. The first test uses a made-up letter width, so that each reported
 * rectangle can be worked out by hand. The second runs a script per screen state in a full engine
 * until the wanted screen is up, then lays that screen out at several sizes with the painter's
 * real font. Since some settings outlive an engine, that test puts them back when it ends.
 */
#if CITYBUS_HAS_DESKTOP
// The layout check: first on a small screen of its own, then over every screen state of the game,
// reached the way a player reaches it (the buttons' operations), at four window sizes.
#include "app/desktop/ui_layout_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/desktop/ui_painter.h"
#include "app/script.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/clip_names.h"
#include "platform/kits/vehicle/vehicle_kit_settings.h"
#include "platform/quality.h"
#include "platform/render/screen.h"
#include "platform/save_store.h"
#include "platform/scene_manager.h"
#include "platform/web/web_request.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

namespace citybus {
namespace {

// Turns problems into their messages, in the order reported, so that tests can compare whole
// lists.
std::vector<std::string> texts(const std::vector<LayoutProblem>& problems) {
    std::vector<std::string> out;
    for (const LayoutProblem& p : problems) out.push_back(p.text());
    return out;
}

// Each message starts on a line of its own, which keeps a failure readable when many elements
// collide. No problems give an empty string.
std::string joined(const std::vector<LayoutProblem>& problems) {
    std::string out;
    for (const std::string& t : texts(problems)) out += "\n  " + t;
    return out;
}

// Every letter 10 px wide per 20 px of size: enough to tell what fits.
Vec2 fixed_width(std::string_view text, float size, float box_width) {
    // Traced for "Far too long a line" at size 20 in a box 60 wide: 19 characters need 190, so 6
    // go on a line, which makes 4 lines and a size of 60x80.
    const float per = size / 2;
    // This counts bytes, which equals letters only for plain ASCII, as in the texts of the small
    // screen.
    const float chars = static_cast<float>(text.size());
    // A box width of 0 or less means no wrapping, so the text stays on one line however long it
    // is.
    if (chars * per <= box_width || box_width <= 0) return {chars * per, size};
    // At least one letter goes on a line, even in a box narrower than a letter; otherwise the
    // division below would be by zero.
    const float per_line = std::max(1.0f, std::floor(box_width / per));
    return {per_line * per, size * std::ceil(chars / per_line)};
}

TEST(LayoutCheck, FindsOverlapsOverflowsAndWhatLeavesTheWindow) {
    Engine engine;
    SceneObject& hud = ui::canvas("HUD");
    // A button with its caption and an icon on it, and a label beside it: all fine.
    Button& ok = ui::button(hud, "Ok", "OK", "tl", 10, 10, 100, 40);
    ui::image(ok.object(), "Icon", "r", 4, 0, 20, 20, Color::white());
    ui::text(hud, "Label", "Name", "tl", 120, 10, 100, 40, 20, Color::white(), "left");
    // Clear and hidden things take no room.
    ui::image(hud, "ClearCover", "fill", 0, 0, 0, 0, {0, 0, 0, 0});
    // It lies right on top of Ok, so it would be reported at once if inactive objects were
    // counted.
    ui::button(hud, "Hidden", "X", "tl", 10, 10, 50, 50).object().set_active(false);
    // At 1280x720 the scale is 1, so the numbers given to the ui functions and those in the
    // reports are in the same units.
    UiView view = UiView::for_window(1280, 720);
    EXPECT_EQ(texts(check_layout(view, fixed_width)), std::vector<std::string>{});

    // A second button over the first; a label too long for its box; a panel drawn over the label;
    // a button half out of the window.
    ui::button(hud, "Over", "", "tl", 60, 30, 100, 40);
    // The text is centred on its box in height: the middle is at y = 20, so 80 px of text run from
    // -20 to 60. That puts it beyond its box and also above the window.
    ui::text(hud, "Long", "Far too long a line", "tl", 300, 10, 60, 20, 20);
    ui::image(hud, "Panel", "tl", 130, 0, 50, 30, Color::white());
    // The negative inset from the right pushes the button 50 px out: it starts at 1280 + 50 - 100
    // = 1230 and ends at 1330.
    ui::button(hud, "Edge", "", "tr", -50, 300, 100, 40);
    std::vector<std::string> found = texts(check_layout(view, fixed_width));
    // Looks for a part of a message, so these checks do not depend on the order of the reports. It
    // reads found by reference and therefore sees the list as it is at the time of the call.
    auto has = [&](const std::string& part) {
        return std::any_of(found.begin(), found.end(),
                           [&](const std::string& t) { return t.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("HUD/Ok (10,10 100x40) and HUD/Over (60,30 100x40) overlap"));
    // The caption is 24x24 and centred in Ok, so it covers (48,18) to (72,42), and Over begins at
    // (60,30).
    EXPECT_TRUE(has("HUD/Ok/Text")) << "the caption of Ok lies under Over too";
    EXPECT_TRUE(has("the text of HUD/Long needs"));
    // The label counts with the room its letters take, not with its whole box: four letters are 40
    // px wide, set at the left and centred in height, which gives (120,20 40x20).
    EXPECT_TRUE(has("HUD/Label (120,20 40x20) and HUD/Panel (130,0 50x30) overlap"));
    EXPECT_TRUE(has("HUD/Edge (1230,300 100x40) leaves the window"));
    // The searches above would still pass with extra reports in the list; the count would not.
    EXPECT_EQ(found.size(), 7u) << joined(check_layout(view, fixed_width));

    // A modal panel puts all of it out of play: only what goes beyond the window or its box still
    // counts there, and the modal's own parts against each other.
    SceneObject& modal = ui::canvas("Modal", 10);
    modal.add_component<UiOverlay>();
    ui::image(modal, "Dim", "fill", 0, 0, 0, 0, {0, 0, 0, 0.5f});
    // Centred, A starts at x = 640 - 50 = 590, and B, moved 50 to the right, at 640. They share 50
    // px. A's caption ends at 646 and so reaches under B, while the two captions stay clear of
    // each other.
    ui::button(modal, "A", "A", "c", 0, 0, 100, 40);
    ui::button(modal, "B", "B", "c", 50, 0, 100, 40);
    found = texts(check_layout(view, fixed_width));
    // The whole list is compared, so the order of the reports matters here. The overlaps under the
    // modal, such as Ok with Over, must be gone from it.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "the text of HUD/Long needs (300,-20 60x80), more than its box (300,10 60x20)",
                         "HUD/Long (300,-20 60x80) leaves the window (0,0 1280x720)",
                         "HUD/Edge (1230,300 100x40) leaves the window (0,0 1280x720)",
                         "Modal/A (590,340 100x40) and Modal/B (640,340 100x40) overlap",
                         "Modal/A (590,340 100x40) and Modal/B/Text (684,348 12x24) overlap",
                         "Modal/A/Text (634,348 12x24) and Modal/B (640,340 100x40) overlap",
                     }));

    // Inside a mask only the part on show counts: a list scrolled past the edge of its view is fine.
    modal.set_active(false);
    // The view is 200 wide. Past runs from 150 to 450 and is cut at 200; Gone starts at 400 and
    // lies wholly outside.
    SceneObject& masked = ui::rect(hud, "View", "bl", 0, 0, 200, 60);
    masked.add_component<Mask>();
    ui::button(masked, "Past", "", "tl", 150, 0, 300, 60);
    ui::button(masked, "Gone", "", "tl", 400, 0, 100, 60);
    // With the modal switched off, the seven earlier problems are back, and the masked buttons
    // must add none to them.
    EXPECT_EQ(check_layout(view, fixed_width).size(), 7u) << joined(check_layout(view, fixed_width));
}

// --- the game's screens ---

struct ScreenState {
    // Used in failure messages and, through state_name, as part of the test's name, so it must
    // stay unique once its punctuation is replaced.
    const char* name;
    const char* scene;  // the first scene
    // One command per line, run in order. Each script in the table ends with an expectation, so
    // that the layout is not checked on some other screen when a click or press did not lead where
    // it should. A new state needs one too.
    const char* script;
};

// GoogleTest finds this by its name and prints the state's name where it would otherwise dump the
// bytes of the struct.
void PrintTo(const ScreenState& s, std::ostream* os) { *os << s.name; }

// The garage states begin one scene earlier, in Startup, and their scripts wait 3 seconds before
// they touch the garage. The first of them checks that the scene Garage has been reached by then.
constexpr const char* kGarage = "Startup";
constexpr const char* kDriving = "GamePlay";

// In the garage: from the startup scene, as a fresh install reaches it.
const ScreenState kStates[] = {
    {"garage home", kGarage, "wait 3\nexpect-scene Garage\n"},
    {"garage bus", kGarage, "wait 3\nclick Button@BusTab\nwait 0.5\nexpect Image@StatsPanel.active true\n"},
    {"garage next bus", kGarage,
     "wait 3\nclick Button@BusTab\npress MenuManager.carnext\nwait 3.5\nexpect MenuManager.Lock.active "
     "true\n"},
    {"garage rims", kGarage,
     "wait 3\nclick Button@RimsTab\npress MenuManager.wheelnext\nwait 1\nexpect wheelselectgrid.active "
     "true\n"},
    {"garage spoiler", kGarage,
     "wait 3\nclick Button@SpoilerTab\npress MenuManager.spoilernext\nwait 1\nexpect "
     "spoilerselectgrid.active true\n"},
    {"garage paint", kGarage,
     "wait 3\nclick Button@PaintTab\nwait 0.5\nexpect ColorPicker@ColorPick0.active true\n"},
    {"garage companion price", kGarage,
     "wait 3\nclick Button@CompanionTab\nclick Button@OK\nwait 0.5\nexpect MenuManager.partnercointex.active "
     "true\n"},
    {"garage companion", kGarage,
     "save-int girlbuy 1\nwait 3\nclick Button@CompanionTab\nwait 0.5\nexpect MenuManager.girlgarage.active "
     "true\n"},
    {"garage settings", kGarage,
     "wait 3\nclick Button@SettingsButton\nwait 0.5\nexpect InputField@PlateInput.active true\n"},
    {"garage plate", kGarage,
     "wait 3\nclick Button@SettingsButton\nset InputField@PlateInput.text \"34 CITY 1\"\n"
     "press MenuManager.plakayaz\nwait 0.5\nexpect InputField@PlateInput.active true\n"},
    {"garage levels unlocked", kGarage,
     "save-int level2ok 1\nsave-int level3ok 1\nsave-int level21ok 1\nwait 3\nset "
     "Scrollbar@LevelScroll.value 1\n"
     "wait 1\nexpect MenuManager.levels[2].interactable true\n"},
    {"garage levels, a locked one clicked", kGarage,
     "wait 3\nclick LevelLock@Level5.lockicon\nwait 0.5\nexpect Text@LockHint.active true\n"},
    {"garage purchase", kGarage,
     "wait 3\nsave-int money 100000\nclick Button@BusTab\npress MenuManager.carnext\nclick Button@Buy\nwait "
     "1\nexpect Image@Banner.active true\n"},
    {"garage not enough money", kGarage,
     "wait 3\nclick Button@BusTab\npress MenuManager.carnext\nclick Button@Buy\nwait 0.5\nexpect "
     "MenuManager.notbuycanvas.active true\n"},
    // Driving: the scene as a level loads it.
    {"driving board", kDriving, "wait 2\nexpect MenuCanvas.missioncanvas.active true\n"},
    {"driving", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\nwait 1.5\nexpect MenuCanvas.drivecanvas.active true\n"},
    {"driving, job taken", kDriving,
     "wait 2\nclick Button@job1\nwait 1\nexpect Image@noticeintrailer.active true\n"},
    {"driving, job taken, settings", kDriving,
     "wait 2\nclick Button@job1\nwait 1\nclick Button@Settings\nwait 0.2\nexpect "
     "MenuCanvas.settingspanel.active true\n"},
    {"driving, steering wheel", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\npress MenuCanvas.opsteer\npress MenuCanvas.settingsbas\n"
     "press MenuCanvas.settingsbas\nwait 1.5\nexpect Image@Wheel.active true\n"},
    {"driving, tilt", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\npress MenuCanvas.opsensor\nwait 1.5\nexpect "
     "MenuCanvas.drivecanvas.active true\n"},
    {"driving, too slow for cruise", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\nwait 1.5\npress DashboardButton.press\nwait 2\n"
     "click Button@CruiseButton\nwait 0.2\nexpect Text@LowSpeed.active true\n"},
    {"driving, radio on", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\nwait 1.5\nclick Button@Radio\nwait 0.2\nexpect "
     "Button@RadioNext.active true\n"},
    {"hood view", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\nwait 1.5\npress cameraset.camcode.changeCamera\nwait "
     "1\nexpect cameraset.camcode.hoodView true\n"},
    {"refuel", kDriving,
     "save-int money 10000\nwait 1.5\npress MenuCanvas.newmissionclose\nset fuelui.fuelvalue.fillAmount 0.5\n"
     "place-bus FuelStations.bays[1]\nwait 1\nexpect Image@noticefuelup.active true\n"},
    {"refuel, not enough money", kDriving,
     "save-int money 0\nwait 1.5\npress MenuCanvas.newmissionclose\nset fuelui.fuelvalue.fillAmount 0.5\n"
     "place-bus FuelStations.bays[1]\nwait 1\nexpect FuelStations.bays[1].fuelnotmoneycanvas.active true\n"},
    {"empty tank", kDriving,
     "wait 1.5\npress MenuCanvas.newmissionclose\nset fuelui.fuelvalue.fillAmount 0.005\nwait 2\nexpect "
     "fuelcanvas.fuellowcanvas.active true\n"},
    {"pause", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\nwait 1.5\nclick Button@Pause\nwait 0.3\nexpect "
     "MenuCanvas.pausecanvas.active true\n"},
    {"settings", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\nwait 1.5\nclick Button@Settings\nwait 0.2\nexpect "
     "MenuCanvas.settingspanel.active true\n"},
    {"result", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\nset FinishCanvas.money 1500\n"
     "set MenuCanvas.finishcanvas.activeSelf true\nwait 0.5\nexpect MenuCanvas.finishcanvas.active true\n"},
    {"notice: pay", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\npress MenuCanvas.next\nwait 0.6\nexpect "
     "MenuCanvas.noticemoney.active true\n"},
    {"notice: low fuel", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\nset fuelui.fuelvalue.fillAmount 0.15\nwait 1.5\nexpect "
     "Image@noticefuelin.active true\n"},
    {"big map", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\nwait 1.5\nclick Button@BigMap\nwait 0.5\nexpect "
     "BigMapView.active true\n"},
    {"big map, job taken", kDriving,
     "wait 2\nclick Button@job1\nwait 2\nclick Button@BigMap\nwait 0.5\nexpect BigMapView.active "
     "true\n"},
    {"advert countdown", kDriving, "wait 100.2\nexpect MissionSystem.adscoming.activeSelf true\n"},
    {"advert: interstitial", kDriving, "wait 103.1\nexpect AdPanel.format \"interstitial\"\n"},
    {"advert: double pay", kDriving,
     "wait 2\npress MenuCanvas.newmissionclose\nwait 1.1\nset FinishCanvas.money 1500\n"
     "set MenuCanvas.finishcanvas.activeSelf true\nclick Button@DoublePay\nwait 0.1\nexpect-count AdPanel "
     "1\n"},
};

// These cover different shapes as well as sizes. The two 4:3 windows scale by 0.625 and 0.8 and
// give a canvas of 1280x960; the 16:9 ones keep 1280x720 at scales 1 and 1.5; the last is wider
// than 16:9 and gains room at the sides.
const std::pair<int, int> kSizes[] = {{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}, {2560, 1080}};

class ScreenLayout : public ::testing::TestWithParam<ScreenState> {};

// Reaches the state once and then checks it at each size in turn, instead of replaying the script
// for each of them.
TEST_P(ScreenLayout, NothingCollidesAtAnySize) {
    const ScreenState& state = GetParam();
    // The random part of the name gives each run its own save folder, so neither an earlier run
    // nor one going on at the same time changes what a fresh install would see.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("citybus_layout_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    // The old setting is kept so that the end of the test can put it back instead of assuming a
    // value.
    bool waited = WebRequest::waits_until_done();
    WebRequest::set_wait_until_done(true);
    {
        // The block ends the engine, and with it the save store it owns, before the settings are
        // reset and the folder is deleted below.
        Engine engine;
        // A fixed seed makes what is drawn from the engine's random numbers the same in each run,
        // so a collision that depends on them can be reproduced.
        engine.random().seed(2);
        register_game_clips();
        auto store = std::make_unique<SaveStore>();
        // The store is opened before the engine takes it over, because after the move below the
        // local pointer is empty.
        store->open((dir / SaveStore::kFileName).string());
        engine.set_save_store(std::move(store));
        // The scenes have to be registered before the runner's callback loads one of them by name.
        register_scenes(engine.scenes());
        ScriptSyntaxError error;
        std::optional<Script> script = Script::parse(state.script, error);
        ASSERT_TRUE(script) << error.text();
        // The callback holds engine and state by reference, so the runner must not outlive them.
        // The script is moved out of the optional, which is not to be read again.
        ScriptRunner runner(std::move(*script), [&] { engine.scenes().load_now(state.scene); });
        // The script is advanced before each frame, and the loop stops as soon as it has finished,
        // so no further frame runs between its last expectation and the layout check.
        for (ScriptStatus s = runner.advance(); s != ScriptStatus::Finished; s = runner.advance()) {
            ASSERT_NE(s, ScriptStatus::Failed) << runner.failure();
            // A fixed step, whatever the real time taken: 60 frames make one second for the
            // engine.
            engine.frame(1.0 / 60);
        }
        UiPainter painter;
        ASSERT_TRUE(painter.init(nullptr, nullptr));
        for (auto [w, h] : kSizes) {
            // The screen's size moves what follows the 3D view (the target marker): a frame at each.
            Screen::set_size(w, h);
            engine.frame(1.0 / 60);
            painter.new_frame();
            painter.draw(w, h);  // takes the frame's texts into the font atlas
            const UiView view = UiView::for_window(static_cast<float>(w), static_cast<float>(h));
            // Measures with the painter's own font, so the wrapping tested is the one drawn. This
            // relies on the draw above having brought in the characters.
            auto extent = [&](std::string_view t, float size, float box) {
                return painter.text_extent(t, size, box);
            };
            std::vector<LayoutProblem> problems = check_layout(view, extent);
            // An expectation, not an assertion, so a problem at one size does not keep the
            // remaining sizes from being checked.
            EXPECT_TRUE(problems.empty()) << state.name << " at " << w << "x" << h << ":" << joined(problems);
        }
        painter.shutdown();
    }
    // What the settings keep for the rest of a run goes back to its start for the next state.
    Screen::set_size(Screen::kDefaultWidth, Screen::kDefaultHeight);
    QualitySettings::set_level(QualitySettings::kStartLevel);
    Application::set_target_frame_rate(Application::kStartFrameRate);
    AudioListener::set_volume(1);
    vehicle_kit_settings() = VehicleKitSettings{};
    WebRequest::set_wait_until_done(waited);
    std::filesystem::remove_all(dir);
}

// Test names may hold only letters, digits and underscores, so any other character becomes an
// underscore: "notice: pay" turns into "notice__pay".
std::string state_name(const ::testing::TestParamInfo<ScreenState>& info) {
    std::string out;
    // isalnum is undefined for negative values, which a plain char can have, hence the cast.
    for (const char* c = info.param.name; *c; ++c)
        out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return out;
}

// Makes one test per state, so a failure names its screen and a single state can be run through a
// filter.
INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenLayout, ::testing::ValuesIn(kStates), state_name);

}  // namespace
}  // namespace citybus
#endif
