/*
 * Starts the program by reading the command line and passing the result to the window or to the
 * headless runner. In a desktop build parse_desktop_flags works first, parse_command_line second,
 * and the shared values are then copied from options.run into DesktopOptions for run_desktop. A
 * build without the desktop calls run_headless whether or not --headless was given.
 */
#include <cstring>
#include <iostream>

#include "app/headless.h"
#include "app/run_options.h"
#include "scenes/scenes.h"

#if CITYBUS_HAS_DESKTOP
#include "app/desktop/desktop_app.h"
#include "app/desktop/desktop_script.h"
#endif

int main(int argc, char** argv) {
    using namespace citybus;
    std::ios::sync_with_stdio(false);
#if CITYBUS_HAS_DESKTOP
    // The desktop's own flags come out first; the rest is the shared command line.
    DesktopOptions desktop;
    std::string error;
    bool seed_given = false;
    // Compares six characters so that both "--seed 7" and "--seed=7" count. The parsed options
    // cannot tell this, because the seed is 1 when the flag is absent.
    for (int i = 1; i < argc; ++i) seed_given |= std::strncmp(argv[i], "--seed", 6) == 0;
    if (!parse_desktop_flags(argc, argv, desktop, error)) {
        std::cerr << "citybus: " << error << "\n";
        return kExitBadUsage;
    }
#endif
    RunOptions options;
    if (auto code = parse_command_line(argc, argv, options)) {
#if CITYBUS_HAS_DESKTOP
        // Code 0 means --help, so the desktop flags, which parse_command_line does not know, are
        // listed as well.
        if (*code == 0) std::cout << "Desktop game (without --headless):\n" << desktop_flags_help();
#endif
        return *code;
    }
#if CITYBUS_HAS_DESKTOP
    if (options.headless && (!desktop.screenshot.empty() || desktop.bench_frames > 0 || desktop.fullscreen)) {
        std::cerr << "citybus: --screenshot, --bench-frames and --fullscreen are for the desktop game, not "
                     "--headless\n";
        return kExitBadUsage;
    }
    if (!options.headless) {
        if (argc > 0 && argv[0] && *argv[0]) desktop.program = argv[0];
        desktop.scene = options.run.scene;
        desktop.data_dir = options.run.data_dir;
        desktop.seconds = options.run.seconds;
        desktop.autoplay = options.run.autoplay;
        // Without --seed every start draws its own run (the time of day, the bus's location).
        if (seed_given) desktop.seed = options.run.seed;
        // A script that cannot be used ends the program here, before run_desktop is called.
        if (!options.run.script_path.empty() &&
            !use_desktop_script(options.run.script_path, desktop, error)) {
            std::cerr << error << "\n";
            return kExitBadUsage;
        }
        return run_desktop(desktop);
    }
#else
    if (!options.headless) std::cerr << "citybus: built without the desktop window; running headless\n";
#endif
    return run_headless(options.run, register_scenes, std::cout, std::cerr);
}
