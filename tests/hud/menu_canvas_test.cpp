/*
 * Runs MenuCanvas inside a small scene built in code and checks what its operations do to the
 * panels, the bus, the time scale, the platform settings and the scene loader. MenuWorld registers
 * a builder for the GamePlay scene, loads it and keeps raw pointers to the objects it made. A test
 * then steps frames by hand, calls an operation directly or by name, and reads those objects.
 * Delayed work is checked on both sides of its due time, so the frame counts matter. Quality,
 * volume and control mode live outside the scene, which is why they carry over a reload.
 */
#include "hud/menu_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "missions/car_manager.h"
#include "missions/mission_system.h"
#include "platform/audio/audio_listener.h"
#include "platform/kits/vehicle/vehicle_kit_settings.h"
#include "platform/physics/rigidbody.h"
#include "platform/quality.h"
#include "platform/scene_manager.h"
#include "state/level_manager.h"
#include "state/save_keys.h"
#include "state/scene_load_managers.h"

namespace citybus {
namespace {

// Tint of the chosen option image and of the settings button while its panel is open; kWhite is
// the tint of the rest.
const Color kYellow{1, 0.92156863f, 0.015686275f, 1};
const Color kWhite{1, 1, 1, 1};

// Quality, frame rate, volume and control mode belong to the platform for the whole run: every test
// puts them back.
struct PlatformSettingsGuard {
    ~PlatformSettingsGuard() {
        QualitySettings::set_level(QualitySettings::kStartLevel);
        Application::set_target_frame_rate(Application::kStartFrameRate);
        AudioListener::set_volume(1);
        // The control mode buttons write their choice here, so without the reset a later test
        // would start with another test's mode.
        vehicle_kit_settings() = VehicleKitSettings{};
    }
};

// The smallest driving scene the menu works in: its panels, option images, blur, camera, the bus,
// the scene loader and the board's flags.
class MenuWorld {
public:
    // Passing false leaves `loader` null and no SceneLoadManagers in the engine, for the case
    // where leaving has nothing to load with. The loader is made before the scene and marked to
    // survive loading, so a reload keeps the same one.
    explicit MenuWorld(bool with_loader = true) {
        if (with_loader) {
            auto& o = engine.create_object("SceneLoadManagers");
            loader = &o.add_component<SceneLoadManagers>();
            engine.dont_destroy_on_load(o);
        }
        // The builder captures `this` and runs again on a reload, so a MenuWorld must stay at one
        // address for its whole life.
        engine.scenes().register_scene("GamePlay", [this] { return build(this); });
        engine.scenes().register_scene("Garage", []() -> BuildSteps { co_return; });
        // A known starting value lets a test see that leaving has not yet written the key during
        // its wait.
        engine.save().set_string(keys::clicklevel, "none");
        engine.scenes().load_now("GamePlay");
    }
    // Each frame is 1/60 s of real time whatever the time scale; `seconds` rounds to whole frames,
    // so 0.45 s is 27 frames and 0.1 s is 6.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    // Real (unscaled) seconds of frames.
    void seconds(float s) { frames(static_cast<int>(std::lround(s * 60))); }
    // Runs the builder again, which points every scene pointer below at a new object. A pointer
    // copied out before the call must not be used after it.
    void reload() { engine.scenes().load_now("GamePlay"); }
    // Reads the object's own flag and ignores its parents: a child of a closed panel can still
    // count as on.
    static bool on(const SceneObject* o) { return o->active_self(); }

    Engine engine;
    // Declared after the engine and so destroyed before it: the settings are put back while the
    // engine still exists. It also undoes a quality level that a test set before making its
    // MenuWorld.
    PlatformSettingsGuard guard;
    SceneLoadManagers* loader = nullptr;
    // From here down the pointers are filled by `build` and belong to the engine; they refer to
    // the scene loaded last.
    MenuCanvas* menu = nullptr;
    MissionSystem* board = nullptr;
    SceneObject* bus = nullptr;
    Rigidbody* body = nullptr;
    SceneObject *drive = nullptr, *missions = nullptr, *jobs = nullptr, *pause = nullptr, *finish = nullptr,
                *settings = nullptr, *soundoff = nullptr, *notice = nullptr, *noticemoney = nullptr;
    Image *settingsbt = nullptr, *low = nullptr, *medium = nullptr, *high = nullptr, *arrow = nullptr,
          *steer = nullptr, *accelo = nullptr;
    ScreenBlur* blur = nullptr;
    Camera* camera = nullptr;
    MobileControls* controls = nullptr;

private:
    // Has no suspension point before its `co_return`, so the scene is complete as soon as
    // `load_now` returns, and tests read the pointers without stepping a frame first.
    static BuildSteps build(MenuWorld* w) {
        Engine& e = Engine::current();
        e.create_object("LevelManager").add_component<LevelManager>();
        w->bus = &e.create_object("bus");
        w->body = &w->bus->add_component<Rigidbody>();
        // The scene has no ground, so an unheld body would fall; tests that care about the
        // constraints set their own starting value.
        w->body->constraints = RigidbodyConstraints::FreezeAll;
        auto& spawner = e.create_object("CarManager").add_component<CarManager>();
        spawner.set_enabled(false);  // only its chosen bus matters here
        spawner.Selectcar = *w->bus;
        w->board = &e.create_object("MissionSystem").add_component<MissionSystem>();
        w->board->set_enabled(false);

        auto panel = [&](const char* name, SceneObject* parent = nullptr) {
            return &e.create_object(name, parent);
        };
        w->drive = panel("drivecanvas");
        w->missions = panel("missioncanvas");
        w->jobs = panel("newmissionui", w->missions);
        w->pause = panel("pausecanvas");
        w->finish = panel("finishcanvas");
        w->settings = panel("settingspanel");
        w->soundoff = panel("soundofimage", w->settings);
        w->notice = panel("notice");
        w->noticemoney = panel("noticemoney", w->notice);
        // `newmissionui` and `soundofimage` are left out on purpose: their own flags stay on, so a
        // test can see the menu switch them off in its first frame.
        for (SceneObject* o : {w->missions, w->pause, w->finish, w->settings, w->notice, w->noticemoney})
            o->set_active(false);
        auto image = [&](const char* name) {
            return &e.create_object(name, w->settings).add_component<Image>();
        };
        // Sits on the driving panel, not in the settings panel it opens, so closing the settings
        // does not take the button away.
        w->settingsbt = &e.create_object("Settings", w->drive).add_component<Image>();
        w->low = image("Low");
        w->medium = image("Medium");
        w->high = image("High");
        w->arrow = image("arrow");
        w->steer = image("steer");
        w->accelo = image("accelo");
        w->blur = &e.create_object("ScreenBlur").add_component<ScreenBlur>();
        w->blur->set_enabled(false);
        w->camera = &e.create_object("DriveCamera").add_component<Camera>();
        w->controls = &w->drive->add_component<MobileControls>();

        // The component is added first and its references are set afterwards. That works because
        // its start waits for the first frame; before then the job list is still open.
        auto& m = e.create_object("MenuCanvas").add_component<MenuCanvas>();
        m.drivecanvas = *w->drive;
        m.missioncanvas = *w->missions;
        m.newmissionui = *w->jobs;
        m.pausecanvas = *w->pause;
        m.finishcanvas = *w->finish;
        m.blurcode = *w->blur;
        m.Settingsbt = *w->settingsbt;
        m.settingspanel = *w->settings;
        m.Low = *w->low;
        m.Medium = *w->medium;
        m.High = *w->high;
        m.arrow = *w->arrow;
        m.steer = *w->steer;
        m.accelo = *w->accelo;
        m.soundofimage = *w->soundoff;
        m.mobil = *w->controls;
        m.notice = *w->notice;
        m.noticemoney = *w->noticemoney;
        m.gamecamera = *w->camera;
        // `Player`, `carcode` and `levelcode` are not set here: the menu has to find them itself,
        // and the first test checks that it does.
        m.missioncode = *w->board;
        w->menu = &m;
        co_return;
    }
};

// The bus is due at 0.5 s. The checks fall after 28 frames (0.467 s), when `Player` must still be
// empty, and after 34 frames (0.567 s), when it must be the spawner's chosen bus.
TEST(MenuCanvasTest, StartClosesTheJobListAndTakesTheBusAfterHalfASecond) {
    MenuWorld w;
    EXPECT_TRUE(MenuWorld::on(w.jobs));
    w.frames(1);
    EXPECT_FALSE(MenuWorld::on(w.jobs));
    EXPECT_FALSE(w.menu->Player);
    w.seconds(0.45f);
    EXPECT_FALSE(w.menu->Player);
    w.seconds(0.1f);
    EXPECT_EQ(w.menu->Player.get(), w.bus);
    EXPECT_NE(w.menu->carcode.get(), nullptr);
    EXPECT_NE(w.menu->levelcode.get(), nullptr);
    EXPECT_FALSE(w.menu->settings);
    EXPECT_FALSE(w.menu->bigline);
}

TEST(MenuCanvasTest, PauseSlowsTheGameUnderTheBlurAndResumeClosesSettings) {
    struct Case {
        const char* slow;
        const char* back;
        bool closes_settings;
    };
    // Both pairs slow the game and blur the view in the same way. They differ on the way back:
    // `resume` also closes the settings, while `blurkapa` leaves them open with the button yellow.
    const Case cases[] = {{"pause", "resume", true}, {"blurac", "blurkapa", false}};
    for (const Case& c : cases) {
        MenuWorld w;
        w.frames(1);
        w.menu->call("settingsbas");
        ASSERT_TRUE(MenuWorld::on(w.settings));
        w.menu->call(c.slow);
        EXPECT_FLOAT_EQ(Time::time_scale(), 0.1f) << c.slow;
        EXPECT_TRUE(w.blur->enabled()) << c.slow;
        w.seconds(1);
        // One frame at full speed gives 1/60 s, then 60 frames at a tenth give 0.1 s, so game time
        // stands near 0.117 s after more than a real second.
        EXPECT_NEAR(w.engine.time().time, 0.1 + 1.0 / 60, 1e-3) << c.slow << ": a tenth of the speed";

        w.menu->call(c.back);
        EXPECT_FLOAT_EQ(Time::time_scale(), 1) << c.back;
        EXPECT_FALSE(w.blur->enabled()) << c.back;
        // Compares two booleans, so the `blurkapa` case also fails if the panel gets closed.
        EXPECT_EQ(!MenuWorld::on(w.settings), c.closes_settings) << c.back;
        EXPECT_EQ(!w.menu->settings, c.closes_settings) << c.back;
        EXPECT_EQ(w.settingsbt->color == kWhite, c.closes_settings) << c.back;
    }
}

// One operation both opens and closes: the `settings` flag, the panel and the button's tint have
// to change together on each press.
TEST(MenuCanvasTest, SettingsButtonTwiceReturnsToWhiteAndClosed) {
    MenuWorld w;
    w.frames(1);
    w.menu->settingsbas();
    EXPECT_TRUE(w.menu->settings);
    EXPECT_TRUE(MenuWorld::on(w.settings));
    EXPECT_EQ(w.settingsbt->color, kYellow);
    w.menu->settingsbas();
    EXPECT_FALSE(w.menu->settings);
    EXPECT_FALSE(MenuWorld::on(w.settings));
    EXPECT_EQ(w.settingsbt->color, kWhite);
}

TEST(MenuCanvasTest, NextShowsThePayNoticeThenTheBoardWithTheBusHeld) {
    MenuWorld w;
    // Past the 0.5 s at which the menu takes the bus; without a `Player` the board could not hold
    // it at the end.
    w.seconds(0.6f);
    // The result panel is open, as the destination leaves it.
    w.finish->set_active(true);
    w.drive->set_active(false);
    w.blur->set_enabled(true);
    w.board->missionactive = w.board->missionstarted = true;
    w.body->constraints = RigidbodyConstraints::None;

    // Clearing the blur and the mission flags and restoring full speed happen at once; the notice
    // and the board come later.
    w.menu->call("next");
    EXPECT_FALSE(w.blur->enabled());
    EXPECT_FLOAT_EQ(Time::time_scale(), 1);
    EXPECT_FALSE(w.board->missionactive);
    EXPECT_FALSE(w.board->missionstarted);

    // Counted from `next`, the notice is still closed at 0.45 s and open at 0.55 s.
    w.seconds(0.45f);
    EXPECT_FALSE(MenuWorld::on(w.notice));
    w.seconds(0.1f);
    EXPECT_TRUE(MenuWorld::on(w.notice));
    EXPECT_TRUE(MenuWorld::on(w.noticemoney));

    // Brings the count to 2.9 s, where the result panel must still be showing; the next 6 frames
    // reach 3.0 s, by which time the board has replaced it.
    w.seconds(2.35f);
    EXPECT_FALSE(MenuWorld::on(w.missions));
    EXPECT_TRUE(MenuWorld::on(w.finish));
    w.seconds(0.1f);
    EXPECT_TRUE(MenuWorld::on(w.missions));
    EXPECT_TRUE(MenuWorld::on(w.jobs));
    EXPECT_FALSE(MenuWorld::on(w.drive));
    EXPECT_FALSE(MenuWorld::on(w.pause));
    EXPECT_FALSE(MenuWorld::on(w.finish));
    EXPECT_TRUE(w.blur->enabled());
    // The board holds the bus in place but leaves its rotation free, unlike the `FreezeAll` the
    // scene starts with.
    EXPECT_EQ(w.body->constraints, RigidbodyConstraints::FreezePosition);
}

TEST(MenuCanvasTest, ClosingTheBoardGivesAFreeBusAndTheDrivingPanelFromAnyPanels) {
    struct Case {
        const char* name;
        bool drive, missions, jobs, pause, finish;
    };
    // The same end state is expected from each starting mix, so closing must set every panel
    // outright and not toggle it. The first row is the state in which `newmission` leaves the
    // panels.
    const Case cases[] = {
        {"board", false, true, true, false, false},
        {"every panel", true, true, true, true, true},
        {"no panel", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        MenuWorld w;
        w.seconds(0.6f);
        w.drive->set_active(c.drive);
        w.missions->set_active(c.missions);
        w.jobs->set_active(c.jobs);
        w.pause->set_active(c.pause);
        w.finish->set_active(c.finish);
        w.blur->set_enabled(true);
        w.body->constraints = RigidbodyConstraints::FreezePosition;

        w.menu->call("newmissionclose");
        EXPECT_TRUE(MenuWorld::on(w.drive)) << c.name;
        EXPECT_FALSE(MenuWorld::on(w.missions)) << c.name;
        EXPECT_FALSE(MenuWorld::on(w.jobs)) << c.name;
        EXPECT_FALSE(MenuWorld::on(w.pause)) << c.name;
        EXPECT_FALSE(MenuWorld::on(w.finish)) << c.name;
        EXPECT_FALSE(w.blur->enabled()) << c.name;
        EXPECT_EQ(w.body->constraints, RigidbodyConstraints::None) << c.name;
    }
}

// Speed must be back to 1 before the wait starts: at the paused 0.1, a second of game time would
// last ten real seconds. The checks fall at 57 frames (0.95 s) and 63 frames (1.05 s).
TEST(MenuCanvasTest, LeavingWhilePausedLoadsOneRealSecondLater) {
    struct Case {
        const char* op;
        const char* scene;
    };
    for (const Case& c : {Case{"garage", "Garage"}, Case{"restart", "GamePlay"}}) {
        MenuWorld w;
        w.frames(1);
        w.menu->pause();
        w.menu->call(c.op);
        EXPECT_FLOAT_EQ(Time::time_scale(), 1) << c.op << ": full speed before the wait";
        w.seconds(0.95f);
        EXPECT_EQ(w.engine.save().get_string(keys::clicklevel), "none") << c.op;
        EXPECT_FALSE(w.loader->loadLevel) << c.op;
        w.seconds(0.1f);
        EXPECT_EQ(w.engine.save().get_string(keys::clicklevel), c.scene) << c.op;
        // Stops the test here if nothing was requested, since the next line reads through
        // `loadLevel`.
        ASSERT_TRUE(w.loader->loadLevel) << c.op;
        EXPECT_EQ(w.loader->loadLevel->scene_name(), c.scene) << c.op;
        EXPECT_FLOAT_EQ(Time::time_scale(), 1) << c.op;
    }
}

// The target scene's name is still saved when there is no loader; the load itself is replaced by a
// log line and GamePlay stays active.
TEST(MenuCanvasTest, WithoutASceneLoaderLeavingSaysSoAndStays) {
    MenuWorld w(false);
    w.frames(1);
    w.menu->garage();
    w.seconds(1.1f);
    EXPECT_EQ(w.engine.save().get_string(keys::clicklevel), "Garage");
    EXPECT_TRUE(w.engine.log().contains("MenuCanvas: no scene loader; \"Garage\" is not loaded"));
    EXPECT_EQ(w.engine.scenes().active_scene_name(), "GamePlay");
}

TEST(MenuCanvasTest, BoardBeforeTheBusIsKnownSaysSoAndStillOpens) {
    MenuWorld w;
    w.frames(1);
    w.menu->next();
    w.seconds(3.1f);  // playersec ran at 0.5 s, so take the bus away first
    w.menu->Player = nullptr;
    // The `newmission` that `next` scheduled has already run with the bus. This direct call
    // repeats it with `Player` empty, which has to be logged and must not stop the board.
    w.menu->call("newmission");
    EXPECT_TRUE(MenuWorld::on(w.missions));
    EXPECT_TRUE(w.engine.log().contains("MenuCanvas: no bus yet; it is not held or freed"));
}

// --- settings ------------------------------------------------------------------------------------

void expect_lit(const Image* lit, std::initializer_list<const Image*> options, const std::string& name) {
    // Matches by address and checks both sides: the lit image must be yellow and the others white,
    // so a light left on from an earlier choice fails too.
    for (const Image* o : options)
        EXPECT_EQ(o->color, o == lit ? kYellow : kWhite) << name << ": " << o->object().name();
}

TEST(MenuCanvasSettings, QualityAtStartFollowsTheLevelTable) {
    struct Case {
        int level;
        const char* lit;
        int frame_rate;
        float far_distance;
    };
    // Several levels share a light but not their values: levels 0 and 1 both light Low, yet level
    // 1 runs at 45 frames with a far distance of 350 instead of 30 and 250.
    const Case cases[] = {{0, "Low", 30, 250},    {1, "Low", 45, 350},    {2, "Medium", 60, 500},
                          {3, "Medium", 60, 650}, {4, "Medium", 60, 750}, {5, "High", 60, 1000}};
    for (const Case& c : cases) {
        // Set before the world is made because the menu reads the level when it starts. The frame
        // rate of -1 matches no row, so the expected rate must come from the menu.
        QualitySettings::set_level(c.level);
        Application::set_target_frame_rate(-1);
        MenuWorld w;
        w.frames(1);
        const std::string name = "level " + std::to_string(c.level);
        const Image* lit = std::string(c.lit) == "Low"      ? w.low
                           : std::string(c.lit) == "Medium" ? w.medium
                                                            : w.high;
        expect_lit(lit, {w.low, w.medium, w.high}, name);
        EXPECT_EQ(Application::target_frame_rate(), c.frame_rate) << name;
        EXPECT_FLOAT_EQ(w.camera->farClipPlane, c.far_distance) << name;
        EXPECT_EQ(QualitySettings::level(), c.level) << name << ": the start leaves the level alone";
    }
}

TEST(MenuCanvasSettings, QualityButtonsSetLevelFrameRateAndFarDistance) {
    struct Case {
        const char* op;
        int level;
        int frame_rate;
        float far_distance;
    };
    // The medium button selects level 2 but sets a far distance of 750, not the 500 that a start
    // at level 2 gives.
    const Case cases[] = {{"lowsec", 0, 30, 250}, {"mediumsec", 2, 60, 750}, {"highsec", 5, 60, 1000}};
    MenuWorld w;
    w.frames(1);
    // One world serves all the presses, so each must also turn off the light of the one before.
    for (const Case& c : cases) {
        w.menu->call(c.op);
        const Image* lit = c.level == 0 ? w.low : c.level == 2 ? w.medium : w.high;
        expect_lit(lit, {w.low, w.medium, w.high}, c.op);
        EXPECT_EQ(QualitySettings::level(), c.level) << c.op;
        EXPECT_EQ(Application::target_frame_rate(), c.frame_rate) << c.op;
        EXPECT_FLOAT_EQ(w.camera->farClipPlane, c.far_distance) << c.op;
    }
}

TEST(MenuCanvasSettings, MediumReachesSevenFiftyButTheSceneReloadedAtItsLevelUsesFiveHundred) {
    QualitySettings::set_level(0);
    MenuWorld w;
    w.frames(1);
    w.menu->mediumsec();
    EXPECT_FLOAT_EQ(w.camera->farClipPlane, 750);
    // The level is kept outside the scene and stays 2, while the camera is new and gets its far
    // distance from the start table: 500 replaces the button's 750.
    w.reload();
    w.frames(1);
    EXPECT_EQ(QualitySettings::level(), 2);
    EXPECT_FLOAT_EQ(w.camera->farClipPlane, 500);
    expect_lit(w.medium, {w.low, w.medium, w.high}, "after the reload");
}

TEST(MenuCanvasSettings, ControlModeButtonsTellTheKitAndLightTheirOption) {
    struct Case {
        const char* op;
        int mode;
    };
    MenuWorld w;
    w.frames(1);
    // `opbutton` comes last so that the arrow is lit when the unknown mode is tried below.
    for (const Case& c : {Case{"opsteer", 2}, Case{"opsensor", 1}, Case{"opbutton", 0}}) {
        w.menu->call(c.op);
        EXPECT_EQ(w.controls->mobileController, c.mode) << c.op;
        // The mode is written in two places: the scene's own controls, for use now, and the kit
        // settings, which outlive the scene.
        EXPECT_EQ(vehicle_kit_settings().mobileController, c.mode) << c.op << ": kept for the next scenes";
        const Image* lit = c.mode == 0 ? w.arrow : c.mode == 1 ? w.accelo : w.steer;
        expect_lit(lit, {w.arrow, w.accelo, w.steer}, c.op);
    }
    // A mode the panel has no option for leaves the lights as they are.
    w.controls->mobileController = 7;
    w.menu->controldenetle();
    expect_lit(w.arrow, {w.arrow, w.accelo, w.steer}, "mode 7");
}

TEST(MenuCanvasSettings, TheSceneStartsWithTheModeChosenEarlierLit) {
    MenuWorld w;
    w.frames(1);
    w.menu->opsensor();
    // Replaces `controls` and the images with new ones, so mode 1 and its light must come from the
    // setting kept outside the scene.
    w.reload();
    w.frames(1);
    EXPECT_EQ(w.controls->mobileController, 1);
    expect_lit(w.accelo, {w.arrow, w.accelo, w.steer}, "after the reload");
}

TEST(MenuCanvasSettings, SoundButtonTogglesTheVolumeAndTheOffIcon) {
    MenuWorld w;
    w.frames(1);
    // The icon is built with its flag on; finding it off shows that the menu matched it to the
    // volume in its first frame.
    EXPECT_FALSE(MenuWorld::on(w.soundoff));
    w.menu->call("sesac");
    EXPECT_EQ(AudioListener::volume(), 0);
    EXPECT_TRUE(MenuWorld::on(w.soundoff));
    // Unmuting sets full volume, 1.
    w.menu->call("sesac");
    EXPECT_EQ(AudioListener::volume(), 1);
    EXPECT_FALSE(MenuWorld::on(w.soundoff));

    // A quieter volume set elsewhere counts as on: the button mutes it.
    AudioListener::set_volume(0.4f);
    w.menu->sescontrol();
    EXPECT_FALSE(MenuWorld::on(w.soundoff));
    w.menu->sesac();
    EXPECT_EQ(AudioListener::volume(), 0);

    // Muted in an earlier scene: the next one starts with the icon shown.
    w.reload();
    w.frames(1);
    EXPECT_TRUE(MenuWorld::on(w.soundoff));
}

TEST(MenuCanvasSettings, EveryFieldAndOperationIsInTheTypeTable) {
    const TypeInfo& t = MenuCanvas::static_type();
    EXPECT_EQ(t.name, "MenuCanvas");
    std::vector<std::string> fields;
    for (const FieldInfo& f : t.fields) fields.push_back(f.name);
    // Compared as an ordered list: a field that is added, renamed or moved in the type table needs
    // the same change here. The operations below are only looked up by name, so their order is
    // free.
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "levelcode",     "drivecanvas", "missioncanvas", "newmissionui", "pausecanvas",
                          "finishcanvas",  "blurcode",    "Player",        "Settingsbt",   "settings",
                          "settingspanel", "Low",         "Medium",        "High",         "arrow",
                          "steer",         "accelo",      "soundofimage",  "mobil",        "notice",
                          "noticemoney",   "gamecamera",  "missioncode",   "carcode",      "bigline"}));
    for (const char* op : {"biglineac",  "biglinekapa", "playersec", "garage",          "garageac",
                           "restart",    "restartac",   "next",      "newmissionclose", "noticecek",
                           "pause",      "resume",      "blurac",    "blurkapa",        "settingsbas",
                           "newmission", "opbutton",    "opsensor",  "opsteer",         "controldenetle",
                           "sesac",      "sescontrol",  "lowsec",    "mediumsec",       "highsec"})
        EXPECT_NE(t.find_op(op), nullptr) << op;
}

}  // namespace
}  // namespace citybus
