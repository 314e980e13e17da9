#include "app/headless.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>

#include "app/autoplay.h"
#include "app/run_store.h"
#include "app/script.h"
#include "platform/audio/clip_names.h"
#include "platform/engine.h"
#include "platform/scene_manager.h"
#include "platform/web/web_request.h"
#include "scenes/scene_names.h"

namespace citybus {

std::optional<std::string> read_script_file(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "citybus: cannot read the script " + path;
        return std::nullopt;
    }
    // Read in pieces up to the bound, so an endless file (a device, a pipe) cannot fill the memory.
    std::string text;
    char piece[64 * 1024];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        text.append(piece, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxScriptBytes) {
            error = "citybus: the script " + path + " is larger than " +
                    std::to_string(kMaxScriptBytes >> 20) + " MiB";
            return std::nullopt;
        }
    }
    if (in.bad()) {
        error = "citybus: cannot read the script " + path;
        return std::nullopt;
    }
    return text;
}

int run_headless(const HeadlessOptions& options, const SceneRegistration& register_scenes, std::ostream& out,
                 std::ostream& err) {
    if (!(options.fps > 0 && options.fps <= kMaxFps)) {
        err << "citybus: --fps must be a number above 0 and at most " << kMaxFps << "\n";
        return kExitBadUsage;
    }
    if (options.seconds && !(*options.seconds >= 0 && *options.seconds <= kMaxSeconds)) {
        err << "citybus: --seconds must be a number from 0 to " << kMaxSeconds << "\n";
        return kExitBadUsage;
    }

    // The whole script is read before anything runs: a syntax error runs nothing.
    std::optional<Script> script;
    if (options.script_source || !options.script_path.empty()) {
        std::optional<std::string> source = options.script_source;
        std::string read_error;
        if (!source) source = read_script_file(options.script_path, read_error);
        if (!source) {
            err << read_error << "\n";
            return kExitBadUsage;
        }
        ScriptSyntaxError error;
        script = Script::parse(*source, error);
        if (!script) {
            err << error.text() << "\n";
            return kExitBadUsage;
        }
    }

    // Downloads answer at a fixed frame, not whenever the network does, so runs repeat exactly.
    struct WaitForDownloads {
        bool before = WebRequest::waits_until_done();
        WaitForDownloads() { WebRequest::set_wait_until_done(true); }
        ~WaitForDownloads() { WebRequest::set_wait_until_done(before); }
    } wait_for_downloads;

    Engine engine;
    engine.log().set_sink([&out](const LogLine& line) {
        char stamp[48];
        std::snprintf(stamp, sizeof stamp, "[%.2f] ", line.time);
        out << stamp << line.text << '\n';
    });
    LogFlushOnExit flush_log{engine.log()};
    engine.random().seed(options.seed);
    register_game_clips();
    // A run whose progress could not be kept is refused up front rather than found out at the end.
    RunStore run_store = open_run_store(options.data_dir);
    if (!run_store.problem.empty()) {
        out.flush();
        if (run_store.in_use)
            err << "citybus: " << run_store.problem << "; close it first, this run changes nothing\n";
        else
            err << "citybus: nothing could be saved: " << run_store.problem << "\n";
        return kExitBadUsage;
    }
    engine.set_save_store(std::move(run_store.store));
    if (register_scenes) register_scenes(engine.scenes());

    std::string first_scene = options.scene.empty() ? kStartupScene : options.scene;
    if (!options.scene.empty() && !engine.scenes().has_scene(options.scene)) {
        out.flush();
        err << "citybus: --scene " << options.scene << ": no scene of that name\n";
        return kExitBadUsage;
    }
    // A run that ends with values the disk did not take has lost progress: it does not end well.
    auto ending = [&](int code) {
        SaveStore& save = engine.save();
        if (save.unsaved_count()) save.write_unsaved();
        out.flush();
        if (size_t n = save.unsaved_count()) {
            err << "citybus: " << n << (n == 1 ? " value was" : " values were") << " not saved: " << save.problem()
                << "\n";
            if (code == kExitOk) code = kExitNotSaved;
        }
        return code;
    };
    // A build without the startup scene runs on in an empty world; the scene manager logs the miss.
    auto load_first_scene = [&] { engine.scenes().load_now(first_scene); };
    const double dt = 1.0 / options.fps;

    if (options.autoplay > 0) {
        // Plays from the startup scene; stops once every job is paid or one cannot be.
        load_first_scene();
        Autoplay play(options.autoplay, out);
        for (;;) {
            Autoplay::Status s = play.step(engine);
            if (s == Autoplay::Status::Done) break;
            if (s == Autoplay::Status::Failed) {
                out.flush();
                err << play.failure() << "\n";
                return ending(kExitFailed);
            }
            engine.frame(dt);
        }
        return ending(kExitOk);
    }

    if (script) {
        ScriptRunner runner(std::move(*script), load_first_scene);
        for (;;) {
            ScriptStatus s = runner.advance();
            if (s == ScriptStatus::Finished) break;
            if (s == ScriptStatus::Failed) {
                out.flush();
                err << runner.failure() << "\n";
                return ending(kExitFailed);
            }
            engine.frame(dt);
        }
        runner.ensure_scene();
    } else {
        load_first_scene();
    }

    GameTimeWait tail(engine, options.seconds.value_or(script ? 0.0 : 10.0));
    for (;;) {
        GameTimeWait::State s = tail.poll(engine);
        if (s == GameTimeWait::State::Done) break;
        if (s == GameTimeWait::State::Stalled) {
            out.flush();
            err << "citybus: --seconds: game time stood still for " << GameTimeWait::kStallSeconds
                << " s of real time (Time.timeScale is 0)\n";
            return ending(kExitFailed);
        }
        engine.frame(dt);
    }
    return ending(kExitOk);
}

}  // namespace citybus
