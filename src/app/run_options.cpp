#include "app/run_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

namespace citybus {

namespace {

// A number above 0 (strict) or of at least 0; CLI11's own range messages print the largest double.
CLI::Validator number_from_zero(bool strict) {
    return CLI::Validator(
        [strict](std::string& s) -> std::string {
            double v = 0;
            auto r = std::from_chars(s.data(), s.data() + s.size(), v);
            bool ok = r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v) &&
                      (strict ? v > 0 : v >= 0);
            if (ok) return "";
            return std::string(strict ? "a number above 0" : "a number of at least 0") +
                   " is expected, found " + s;
        },
        "", strict ? "positive number" : "non-negative number");
}

}  // namespace

std::optional<int> parse_command_line(int argc, const char* const* argv, RunOptions& options) {
    const CLI::Validator whole_number(
        [](std::string& s) -> std::string {
            bool digits = !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
            return digits ? "" : "a whole number of at least 0 is expected, found " + s;
        },
        "", "whole number");
    CLI::App app{"citybus: drive a city bus, take passenger jobs, earn money, spend it in the garage"};
    app.add_flag("--headless", options.headless, "Run with no window, no GPU and no audio device");
    app.add_option("--data-dir", options.run.data_dir,
                   "Folder of the save store (default: the user's data folder)");
    app.add_option("--seed", options.run.seed, "Seed of the run's random generator")
        ->check(whole_number)
        ->capture_default_str();
    app.add_option("--fps", options.run.fps, "Frames per second of game time; each frame is 1/F s")
        ->check(number_from_zero(true))
        ->capture_default_str();
    app.add_option("--seconds", options.run.seconds,
                   "Game seconds to run after the script (default: 0 with a script, 10 without)")
        ->check(number_from_zero(false));
    app.add_option("--scene", options.run.scene, "Load this scene instead of the startup scene");
    app.add_option("--script", options.run.script_path, "Run this script of commands and expectations")
        ->check(CLI::ExistingFile);
    app.add_option("--autoplay", options.run.autoplay,
                   "Play N whole jobs by itself from the startup scene (headless)")
        ->check(CLI::Range(1, 100000))
        ->excludes("--script");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : kExitBadUsage;
    }
    return std::nullopt;
}

}  // namespace citybus
