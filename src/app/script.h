#pragma once
// The test script of the headless runner (and later of the desktop game): one command a line, read
// up front with its line numbers, then run by a ScriptRunner that the front end asks before every
// frame. Every command is one entry of the table in script_commands.cpp; README.script.md
// documents them.
//
// Adding a command: append a ScriptCommandInfo to the table with its name, argument shapes (checked
// when the script is read, so a bad argument is a syntax error), usage text and a run function. The
// run function reads its arguments, uses the ScriptContext to reach paths, and either returns (the
// next command runs at once), calls ctx.fail(...) (the run ends with exit 1), or hands a FrameTask to
// ctx.keep_going(...) to go on over the following frames (waits; later, driving).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/type_info.h"

namespace citybus {

class Engine;
class Component;
class SceneObject;
class ScriptContext;

// A path as written: a selector (`Type`, `Type@ObjectName` or `Time`) and its steps.
struct ScriptPath {
    struct Step {
        std::string member;  // empty for an index step
        size_t index = 0;
        bool is_index() const { return member.empty(); }
    };
    std::string type;
    std::optional<std::string> object;  // from `@ObjectName`
    std::vector<Step> steps;
    std::string text;  // as written, for messages
};

// One argument, checked against its shape when the script is read.
struct ScriptArg {
    std::string text;                // as written
    Value value;                     // literal values; names and strings as strings
    std::optional<ScriptPath> path;  // a path argument, or a value that names a path
    double number = 0;               // the Number, Count and Integer shapes
};

enum class ArgShape {
    Number,     // a number, at least 0 (seconds, tolerances)
    Count,      // a whole number, at least 0
    Integer,    // a 32-bit whole number
    String,     // text in double quotes
    Name,       // a bare word or text in double quotes (keys, scene and type names)
    Path,       // Type.field..., Type@Object.field..., Time.member
    Operation,  // a path whose last step names an operation: Type.operation
    Value,      // true/false, null, a number, a string, (x,y,z), (r,g,b,a), or a path
};

struct ScriptCommandInfo {
    const char* name;
    std::vector<ArgShape> args;
    const char* usage;  // as the README writes it, for error messages
    // Commands that look into the scenes, or let frames run, load the first scene before they run;
    // the save-store commands do not, so lines at the top of a script prepare the store before any
    // component of the first scene wakes.
    bool needs_scene;
    void (*run)(ScriptContext& ctx, const std::vector<ScriptArg>& args);
    // How many of the last arguments may be left out (`drive-to PATH [SECONDS]`).
    size_t optional = 0;
};

// The command set, in one place.
const std::vector<ScriptCommandInfo>& script_commands();
const ScriptCommandInfo* find_script_command(std::string_view name);

struct ScriptCommand {
    int line = 0;
    const ScriptCommandInfo* info = nullptr;
    std::vector<ScriptArg> args;
};

struct ScriptSyntaxError {
    int line = 0;
    std::string message;
    std::string text() const { return "script:" + std::to_string(line) + ": " + message; }
};

class Script {
  public:
    // Reads a whole script; on the first syntax error gives nothing and fills `error`.
    static std::optional<Script> parse(std::string_view source, ScriptSyntaxError& error);
    const std::vector<ScriptCommand>& commands() const { return m_commands; }

  private:
    std::vector<ScriptCommand> m_commands;
};

enum class TaskState { Continue, Done, Failed };
// What a command goes on doing over the next frames; asked before each frame (first at once).
using FrameTask = std::function<TaskState(ScriptContext&)>;

// Waits until `seconds` of scaled game time have passed since it was made: done at the first frame
// at or after that time. A game clock that stands still (Time.timeScale 0) for kStallSeconds of
// unscaled time makes it Stalled, so a run never hangs.
class GameTimeWait {
  public:
    enum class State { Waiting, Done, Stalled };
    static constexpr double kStallSeconds = 600;
    GameTimeWait(const Engine& engine, double seconds);
    State poll(const Engine& engine);

  private:
    double m_until;
    double m_last_time;
    double m_still_since;
};

// What a command's run function sees: the engine, its line, and the ways to reach paths.
class ScriptContext {
  public:
    Engine& engine() const;
    int line() const { return m_command ? m_command->line : 0; }
    const ScriptCommand& command() const { return *m_command; }

    // Ends the run with exit 1 and "script:LINE: message".
    void fail(const std::string& message);
    bool failed() const { return m_failure.has_value(); }
    // The command goes on over the next frames.
    void keep_going(FrameTask task) { m_task = std::move(task); }

    // Path access. Each fails the script with "<command> <path>: <why>" (and gives nothing) when a
    // path leads nowhere: an unknown type, field or operation, no single instance, a bad index, a
    // null reference, a value of the wrong kind.
    std::optional<Value> read(const ScriptPath& path);
    std::optional<Value> value_of(const ScriptArg& arg);  // a literal, or the value at its path
    bool write(const ScriptPath& path, const Value& value);
    // The component a path names; with `type`, a scene object (or another component of the same
    // object) stands for its component of that type.
    Component* component_at(const ScriptPath& path, const TypeInfo* type = nullptr);
    // Runs the operation named by the path's last step, as a button would.
    bool call(const ScriptPath& path);

  private:
    friend class ScriptRunner;
    void fail_at(const ScriptPath& path, const std::string& why);
    const ScriptCommand* m_command = nullptr;
    std::optional<std::string> m_failure;
    FrameTask m_task;
};

enum class ScriptStatus { NeedsFrame, Finished, Failed };

class ScriptRunner {
  public:
    // `load_first_scene` runs once: before the first command that needs the scenes, or before the
    // first frame, whichever comes first.
    ScriptRunner(Script script, std::function<void()> load_first_scene);
    // Runs commands until one needs frames to pass (NeedsFrame: run one frame and ask again), the
    // script has ended, or a command has failed.
    ScriptStatus advance();
    // "script:LINE: what was expected, what was found".
    const std::string& failure() const { return m_failure; }
    void ensure_scene();

  private:
    Script m_script;
    std::function<void()> m_load_first_scene;
    bool m_scene_loaded = false;
    size_t m_next = 0;
    const ScriptCommand* m_task_command = nullptr;
    FrameTask m_task;
    ScriptContext m_ctx;
    std::string m_failure;
};

}  // namespace citybus
