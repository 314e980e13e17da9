// Keys and a gamepad as the player's hands reach the desktop game: real SDL events (pushed keys, a
// virtual game controller) through the window's own event loop and input feed into the driving
// scene, checked by what they do there. The game runs in a child of this test program under Xvfb.
#if CITYBUS_HAS_DESKTOP

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop/desktop_app.h"
#include "bus/cruisecontrol.h"
#include "bus/fuelui.h"
#include "bus/reterdar_sound.h"
#include "desktop_test_support.h"
#include "hud/device_controls.h"
#include "hud/menu_canvas.h"
#include "platform/engine.h"
#include "platform/kits/vehicle/mobile_controls.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"
#include "scenes/scene_names.h"

namespace citybus {
namespace {

namespace fs = std::filesystem;
using testing_support::Picture;
using testing_support::Rgb;

void push_key(SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    SDL_PushEvent(&e);
}

// A tap: down and up in the same frame, as xdotool's "key" sends them.
void tap(SDL_Keycode sym) {
    push_key(sym, true);
    push_key(sym, false);
}

// One step of the play: runs once per frame until it says it is done.
using Step = std::function<bool()>;

Step wait_frames(int n) {
    return [n, left = n]() mutable { return --left <= 0; };
}
Step act(std::function<void()> f) {
    return [f] {
        f();
        return true;
    };
}
// Waits until `ok` holds, for at most `frames` frames; then records `what` as a failure.
Step until(const char* what, std::function<bool()> ok, int frames) {
    return [=, left = frames]() mutable {
        if (ok()) return true;
        if (--left > 0) return false;
        ADD_FAILURE() << "never happened: " << what;
        return true;
    };
}

VehicleController* bus() { return VehicleSceneManager::player_vehicle(); }
PedalInput* pedal(const char* kind) {
    auto* m = engine().find<MobileControls>();
    return m ? m->pedal(kind) : nullptr;
}
bool shown(const char* name) {
    SceneObject* o = engine().find_object(name, true);
    return o && o->active_in_hierarchy();
}

// The child: plays in the window and checks each effect as it goes; the screenshot shows the big map.
TEST(DesktopInputChild, DISABLED_Play) {
    const char* out = std::getenv("CITYBUS_INPUT_OUT");
    ASSERT_TRUE(out);
    SDL_Joystick* pad = nullptr;
    std::vector<Step> steps = {
        wait_frames(90),
        // Every control of the driving scene's bindings has its button there.
        act([] {
            auto* d = engine().find<DeviceControls>();
            ASSERT_TRUE(d);
            for (const ControlBinding& b : control_bindings()) {
                if (std::string_view(b.place) != "garage") {
                    EXPECT_FALSE(d->buttons(b.control).empty()) << b.control;
                }
            }
        }),
        // The board opens at the start; Esc closes it (no job is needed to drive).
        act([] {
            EXPECT_TRUE(shown("missioncanvas"));
            tap(SDLK_ESCAPE);
        }),
        wait_frames(3),
        act([] {
            EXPECT_FALSE(shown("missioncanvas"));
            EXPECT_TRUE(shown("drivecanvas"));
        }),
        wait_frames(80),  // the driving panel takes no input in its first second

        // E is the engine key.
        act([] {
            EXPECT_FALSE(bus()->engineRunning) << "the bus waits with its engine off";
            tap(SDLK_e);
        }),
        until(
            "E starts the engine", [] { return bus()->engineRunning; }, 240),

        // W holds the on-screen gas pedal: the fuel gauge burns at the gas rate and the bus goes.
        act([] { push_key(SDLK_w, true); }),
        wait_frames(30),
        act([] {
            EXPECT_TRUE(pedal("gas")->pressed);
            EXPECT_FLOAT_EQ(engine().find<fuelui>()->fuelrunning, fuelui::kBurnGas);
        }),
        until(
            "W drives the bus past 30 km/h", [] { return bus()->speed > 30; }, 900),
        act([] {
            auto* noise = bus()->get_component<ReterdarSound>();
            ASSERT_TRUE(noise && noise->reterdarsound);
            EXPECT_FLOAT_EQ(noise->reterdarsound->volume, 0) << "no retarder while the gas is held";
        }),

        // Cruise control (Q) holds the pedal after W is let go; the brake (S) ends it.
        act([] { tap(SDLK_q); }),
        wait_frames(3),
        act([] {
            EXPECT_TRUE(engine().find<cruisecontrol>()->cruisecntrl) << "Q starts cruise control";
            push_key(SDLK_w, false);
        }),
        wait_frames(20),
        act([] {
            EXPECT_TRUE(engine().find<cruisecontrol>()->cruisecntrl);
            EXPECT_TRUE(pedal("gas")->pressed) << "cruise control holds the gas pedal";
            EXPECT_FLOAT_EQ(engine().find<fuelui>()->fuelrunning, fuelui::kBurnGas);
            push_key(SDLK_s, true);
        }),
        wait_frames(3),
        act([] {
            EXPECT_FALSE(engine().find<cruisecontrol>()->cruisecntrl) << "the brake ends cruise control";
            EXPECT_TRUE(pedal("brake")->pressed);
        }),
        until(
            "the brake stops the bus", [] { return bus()->speed < 1; }, 900),
        act([] {
            push_key(SDLK_s, false);
            EXPECT_FLOAT_EQ(engine().find<fuelui>()->fuelrunning, fuelui::kBurnIdle);
        }),
        wait_frames(3),

        // Esc pauses (the slowed game under the pause panel) and resumes.
        act([] { tap(SDLK_ESCAPE); }),
        wait_frames(3),
        act([] {
            EXPECT_FLOAT_EQ(engine().time().time_scale, MenuCanvas::kPauseTimeScale);
            EXPECT_TRUE(shown("pausecanvas"));
            EXPECT_FALSE(shown("drivecanvas"));
            tap(SDLK_ESCAPE);
        }),
        wait_frames(3),
        act([] {
            EXPECT_FLOAT_EQ(engine().time().time_scale, 1);
            EXPECT_FALSE(shown("pausecanvas"));
            EXPECT_TRUE(shown("drivecanvas"));
        }),
        wait_frames(80),

        // M opens the big map in place of the driving panel and closes it again.
        act([] { tap(SDLK_m); }),
        wait_frames(3),
        act([] {
            EXPECT_TRUE(shown("BigMapPanel"));
            EXPECT_TRUE(shown("BigMapCamera"));
            EXPECT_TRUE(engine().find<MenuCanvas>()->bigline);
            EXPECT_FALSE(shown("drivecanvas"));
            EXPECT_FLOAT_EQ(engine().time().time_scale, 1) << "the map is no pause";
            tap(SDLK_m);
        }),
        wait_frames(3),
        act([] {
            EXPECT_FALSE(shown("BigMapPanel"));
            EXPECT_FALSE(shown("BigMapCamera"));
            EXPECT_FALSE(engine().find<MenuCanvas>()->bigline);
            EXPECT_TRUE(shown("drivecanvas"));
        }),
        wait_frames(80),

        // A game controller: half the right trigger pushes the gas pedal half way.
        act([&pad] {
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
            desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
            desc.name = "Test pad";
            const int index = SDL_JoystickAttachVirtualEx(&desc);
            ASSERT_GE(index, 0) << SDL_GetError();
            pad = SDL_JoystickOpen(index);
            ASSERT_TRUE(pad) << SDL_GetError();
            // A joystick's axis runs from -32768 to 32767; the controller's trigger is its half
            // above the rest position, so the middle of the axis is the trigger pulled half way.
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        }),
        until(
            "the trigger holds the gas pedal", [] { return pedal("gas")->pressed; }, 60),
        wait_frames(5),
        act([] {
            const float half = (0.5f - 0.12f) / 0.88f;  // past the feed's dead zone
            EXPECT_NEAR(pedal("gas")->amount, half, 0.01f);
            EXPECT_NEAR(bus()->throttleInput, half, 0.01f) << "the throttle follows the trigger";
            EXPECT_FLOAT_EQ(engine().find<fuelui>()->fuelrunning, fuelui::kBurnGas);
        }),
        act([&pad] { SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768); }),
        until(
            "the trigger lets the pedal go", [] { return !pedal("gas")->pressed; }, 60),
        // Start is the pause.
        act([&pad] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED); }),
        until(
            "Start pauses", [] { return shown("pausecanvas"); }, 30),
        act([&pad] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED); }),
        wait_frames(3),
        act([&pad] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED); }),
        until(
            "Start resumes", [] { return shown("drivecanvas"); }, 30),
        act([&pad] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED); }),
        wait_frames(80),

        // The big map for the picture.
        act([] { tap(SDLK_m); }),
        wait_frames(5),
    };

    DesktopOptions options;
    options.scene = kGamePlayScene;
    options.data_dir = std::string(out) + "/data";
    options.seed = 2;
    options.screenshot = std::string(out) + "/map.png";
    options.frames = 3;
    options.make_script_hook = [&](Engine&, std::function<void()> load_first_scene) -> ScriptHook {
        return [&, load_first_scene, next = size_t(0)]() mutable -> std::optional<int> {
            load_first_scene();
            if (::testing::Test::HasFatalFailure()) return 1;
            // One step a frame: each sees the frame its events made.
            if (next < steps.size() && steps[next]()) ++next;
            if (next < steps.size()) return std::nullopt;
            return ::testing::Test::HasFailure() ? 1 : 0;
        };
    };
    EXPECT_EQ(run_desktop(options), 0);  // its SDL_Quit closes the pad too
}

TEST(DesktopInput, KeysAndAGamepadWorkTheDrivingPanelsControlsAndTheBigMapShows) {
    if (!testing_support::have_xvfb()) GTEST_SKIP() << "no xvfb-run on this machine";
    fs::path dir = testing_support::fresh_dir("desktop_input");
    const int code = testing_support::run_under_xvfb(
        "env CITYBUS_INPUT_OUT=" + dir.string() + " " + testing_support::self_exe() +
            " --gtest_also_run_disabled_tests --gtest_filter=DesktopInputChild.DISABLED_Play",
        dir / "child.log");
    const std::string log = testing_support::read_text(dir / "child.log");
    ASSERT_EQ(code, 0) << log;

    // The big map fills the window: the map's ground all over, the roads on it, the bus's mark.
    Picture map = Picture::load(dir / "map.png");
    ASSERT_TRUE(map.ok()) << log;
    const Rgb ground{0.12, 0.14, 0.16}, road{0.72, 0.75, 0.8}, mark{1, 0.85, 0.1};
    const int all = map.width * map.height;
    EXPECT_GT(map.count_near(ground, 0.05, 0, 0, map.width, map.height), all / 4);
    EXPECT_GT(map.count_near(road, 0.08, 0, 0, map.width, map.height), all / 50);
    EXPECT_GT(map.count_near(mark, 0.08, 0, 0, map.width, map.height - 100), 100) << "above the key";
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace citybus
#endif
