#pragma once
// The desktop game: a window, the frame loop in the runtime's frame order, the 3D renderer, and (from
// the UI front end) the UI painter, audio, input feed and inspector. `citybus` with no flags runs it
// at the startup scene.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace citybus {

class Engine;
class SceneManager;

// Asked before every frame while a script runs: nothing to run the frame; an exit code once the script
// is over (0: the game goes on, the screenshot's frames count from here; else the run ends with it).
using ScriptHook = std::function<std::optional<int>()>;

struct DesktopOptions {
    std::string program = "citybus";  // as the player started it, for the lines that say how to run it
    int width = 1280;
    int height = 720;
    bool fullscreen = false;

    // The same meaning as the headless runner's flags.
    std::string scene;             // empty: the startup scene
    std::string data_dir;          // the save store's folder; empty: the user's data folder
    std::optional<uint64_t> seed;  // empty: a new seed every start, so every run draws its own day
    std::function<void(SceneManager&)> register_scenes;  // empty: the game's own scenes

    // --screenshot FILE --frames N: a PNG of what the window shows after N frames (after a script,
    // N frames after it ends), then exit. Frames then run at a fixed 1/60 s, so a shot repeats.
    std::string screenshot;
    int frames = 0;
    // --seconds S: close after S seconds of game time (after the script ends); empty: run until the
    // window is closed.
    std::optional<double> seconds;
    // --bench-frames N: run N frames (after 10 unmeasured ones) as fast as possible at a fixed 1/60 s of
    // game time each, print the frame times and exit.
    int bench_frames = 0;

    // --autoplay N: play N whole jobs in the window as the headless autoplay does, with an "Autoplay"
    // label on the screen; the run ends when they are paid (0) or one cannot be (1, the reason on
    // standard error). A --screenshot or --bench-frames still ends the run at its frame.
    int autoplay = 0;

    // Made once the engine stands, before any scene loads; `load_first_scene` loads `scene` (only the
    // first call does anything). Left empty, the desktop loads the first scene itself. The headless
    // runner's script plugs in here.
    std::function<ScriptHook(Engine&, std::function<void()> load_first_scene)> make_script_hook;
};

// Takes the desktop's own flags out of argv (the rest stays, in order, for the shared command line):
// --screenshot FILE, --frames N, --bench-frames N, --window WxH, --fullscreen. False with `error` filled on a
// bad value or a missing one.
bool parse_desktop_flags(int& argc, char** argv, DesktopOptions& options, std::string& error);

// The usage lines of those flags, for --help.
const char* desktop_flags_help();

// Runs the desktop game until the window closes (or the screenshot or benchmark is done); gives the
// process exit code: 0, 1 when there is no display, the window or the renderer cannot start, or a script
// failed (a display missing or refusing the window is said in one line, with how to play anyway), 2 when
// the first scene is unknown or another copy of the game has the data folder (the window then only says
// so until it is closed).
int run_desktop(const DesktopOptions& options);

}  // namespace citybus
