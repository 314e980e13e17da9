/*
 * Declares the shared flags with CLI11, which writes their values straight into RunOptions and
 * prints its own help and errors. Numbers are checked as text by validators built here, which
 * return an empty string to accept and a message to refuse. Results come back as an optional exit
 * code, where nullopt means the program goes on.
 */
#include "app/run_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

namespace citybus {

namespace {

// A number in a range; CLI11's own range messages print the largest double, and it reads "inf" and
// "nan" its own way, so the whole text is read here.
CLI::Validator number_in(double low, bool low_included, double high, const std::string& expected) {
    return CLI::Validator(
        [=](std::string& s) -> std::string {
            double v = 0;
            auto r = std::from_chars(s.data(), s.data() + s.size(), v);
            // The number must use up the whole text and be finite: "60fps" stops at the 'f' and is
            // refused, and "inf" fails isfinite.
            const bool number = r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
            // With low 0 not included, as for --fps, "0" is refused and "0.5" passes; --seconds
            // includes its low end and takes "0".
            if (number && (low_included ? v >= low : v > low) && v <= high) return "";
            return expected + " is expected, found " + s;
        },
        "", "number");
}

}  // namespace

std::optional<int> parse_command_line(int argc, const char* const* argv, RunOptions& options) {
    // All 64 bits: a seed too big for them is refused rather than clamped to another run.
    const CLI::Validator whole_number(
        [](std::string& s) -> std::string {
            uint64_t v = 0;
            auto r = std::from_chars(s.data(), s.data() + s.size(), v);
            const bool digits = !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
            // 18446744073709551616 is one past the largest seed, so from_chars reports it as out
            // of range and it is refused.
            if (digits && r.ec == std::errc() && r.ptr == s.data() + s.size()) return "";
            return "a whole number from 0 to 18446744073709551615 is expected, found " + s;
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
        ->check(number_in(0, false, kMaxFps,
                          "a number above 0 and at most " + std::to_string(static_cast<int>(kMaxFps))))
        ->capture_default_str();
    app.add_option("--seconds", options.run.seconds,
                   "Game seconds to run after the script (default: 0 with a script, 10 without)")
        ->check(number_in(0, true, kMaxSeconds,
                          "a number from 0 to " + std::to_string(static_cast<int>(kMaxSeconds))));
    app.add_option("--scene", options.run.scene, "Load this scene instead of the startup scene");
    app.add_option("--script", options.run.script_path, "Run this script of commands and expectations")
        ->check(CLI::ExistingFile);
    app.add_option("--autoplay", options.run.autoplay,
                   "Play N whole jobs by itself from the startup scene")
        ->check(CLI::Range(1, 100000))
        ->excludes("--script");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for --help too, with code 0. Its other codes are numbers of its own, so
        // they are folded into kExitBadUsage.
        int code = app.exit(e);
        return code == 0 ? 0 : kExitBadUsage;
    }
    return std::nullopt;
}

}  // namespace citybus
