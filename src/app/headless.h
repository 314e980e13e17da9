#pragma once
// The headless front end: the game with no window, no GPU and no audio device, at a fixed frame
// delta, as fast as the machine allows. Every log line goes to `out` as "[12.34] text"; the same seed
// and script give the same output.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace citybus {

class SceneManager;

struct HeadlessOptions {
    std::string data_dir;  // the save store's folder; empty: SaveStore::default_dir()
    uint64_t seed = 1;
    double fps = 60;                // frames of 1/fps s each
    std::optional<double> seconds;  // game time to run after the script: default 0 with a script, else 10
    std::string scene;              // empty: the startup scene
    std::string script_path;        // empty: no script
    std::optional<std::string> script_source;  // the script's text itself (instead of reading script_path)
    int autoplay = 0;                          // play this many whole jobs by itself (instead of a script)
};

// Bounds of the command line: past them a run would never end or never finish reading.
inline constexpr double kMaxFps = 1000;
inline constexpr double kMaxSeconds = 1000000;      // about eleven and a half game days
inline constexpr size_t kMaxScriptBytes = 4 << 20;  // far beyond any script written by hand

// Reads a script file of at most kMaxScriptBytes; nullopt with `error` ("citybus: ...") otherwise.
std::optional<std::string> read_script_file(const std::string& path, std::string& error);

using SceneRegistration = std::function<void(SceneManager&)>;

// Exit codes of a run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;    // a failed expectation or a script command that found nothing
// bad options, an unreadable script, a script syntax error, or a data folder that cannot keep the save
inline constexpr int kExitBadUsage = 2;
inline constexpr int kExitNotSaved = 3;  // the run ended with values the disk would not take

// Runs the game headless; gives the process exit code.
int run_headless(const HeadlessOptions& options, const SceneRegistration& register_scenes, std::ostream& out,
                 std::ostream& err);

}  // namespace citybus
