/*
 * Turns a script file into the hook that the frame loop asks before each frame. Reading and
 * parsing happen at once, so a bad file leaves `options` untouched; the factory stored there later
 * makes a ScriptRunner, and each call of the hook advances it and maps its status to "run a frame"
 * or an exit code.
 */
#include "app/desktop/desktop_script.h"

#include <cstdio>
#include <memory>

#include "app/headless.h"
#include "app/script.h"

namespace citybus {

bool use_desktop_script(const std::string& path, DesktopOptions& options, std::string& error) {
    std::optional<std::string> text = read_script_file(path, error);
    if (!text) return false;
    ScriptSyntaxError syntax;
    std::optional<Script> script = Script::parse(*text, syntax);
    if (!script) {
        error = syntax.text();
        return false;
    }
    // Held by shared_ptr, like the runner below, so that copies of the std::function share one
    // object.
    auto parsed = std::make_shared<Script>(std::move(*script));
    options.make_script_hook = [parsed](Engine&, std::function<void()> load_first_scene) -> ScriptHook {
        auto runner = std::make_shared<ScriptRunner>(*parsed, std::move(load_first_scene));
        return [runner]() -> std::optional<int> {
            switch (runner->advance()) {
                case ScriptStatus::NeedsFrame:
                    return std::nullopt;
                case ScriptStatus::Finished:
                    runner->ensure_scene();
                    return kExitOk;
                case ScriptStatus::Failed:
                    std::fflush(stdout);
                    std::fprintf(stderr, "%s\n", runner->failure().c_str());
                    return kExitFailed;
            }
            return kExitFailed;
        };
    };
    return true;
}

}  // namespace citybus
