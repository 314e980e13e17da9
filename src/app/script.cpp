/*
 * Turns script text into checked commands and runs them between game frames. Script::parse cuts
 * each line into tokens, looks up the first as a command and converts the rest by the argument
 * shapes that command declares. ScriptRunner::advance calls the commands in order with a
 * ScriptContext, through which they read, write and call paths and report failure. A command that
 * needs time leaves a task in the context, and advance polls it once per call until it ends. The
 * first failure is kept and ends the run.
 */
#include "app/script.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "app/script_paths.h"
#include "platform/engine.h"

namespace citybus {

// --- reading ---------------------------------------------------------------------------------------

namespace {

// `raw` goes into error messages and ScriptArg::text, while `value` is what gets converted. For
// the tuple (1, 2) the raw text has the parentheses and the value is "1, 2".
struct Token {
    enum class Kind { Word, String, Tuple };
    Kind kind;
    std::string raw;    // as written
    std::string value;  // a string's text, a tuple's inside, a word itself
};

// '\r' counts as space, so lines ending in "\r\n" parse like lines ending in "\n". '\n' is absent
// because Script::parse has already split on it.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Bytes from 0x80 up are accepted so that UTF-8 names pass without being decoded. The cast matters
// because plain char may be signed, which would make those bytes negative.
bool is_ident_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u >= 0x80;
}

// Reads a quoted string starting at line[i] == '"'; i ends after the closing quote.
bool read_quoted(std::string_view line, size_t& i, std::string& value) {
    ++i;
    while (i < line.size()) {
        char c = line[i++];
        if (c == '"') return true;
        // A backslash that is the last character of the line has nothing to escape and is kept as
        // it is; the string then counts as unclosed.
        if (c == '\\' && i < line.size()) {
            char e = line[i++];
            // \n and \t become a newline and a tab. Other escaped characters stand for themselves,
            // which is how a quote or a backslash gets into a string.
            value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            continue;
        }
        value += c;
    }
    return false;
}

// Splits a line into words, strings and (tuples); '#' outside quotes starts a comment.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& error) {
    size_t i = 0;
    const size_t n = line.size();
    auto ends_token = [&](size_t at) { return at >= n || is_space(line[at]) || line[at] == '#'; };
    while (i < n) {
        char c = line[i];
        if (is_space(c)) {
            ++i;
            continue;
        }
        if (c == '#') break;
        size_t start = i;
        Token t;
        if (c == '"') {
            t.kind = Token::Kind::String;
            if (!read_quoted(line, i, t.value)) {
                error = "the string " + std::string(line.substr(start)) + " is not closed with a '\"'";
                return false;
            }
        } else if (c == '(') {
            t.kind = Token::Kind::Tuple;
            // The first ')' closes the tuple, so tuples do not nest. Spaces inside stay in the
            // token: (1, 2, 3) is one argument, not three.
            size_t close = line.find(')', i);
            if (close == std::string_view::npos) {
                error = "the '(' of " + std::string(line.substr(start)) + " is not closed with a ')'";
                return false;
            }
            t.value = std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            // A quoted object name belongs to its word: Type@"Name with spaces".field
            t.kind = Token::Kind::Word;
            // Quoted parts are stepped over with read_quoted, so a space or '#' inside a name does
            // not end the word. The decoded text is dropped here, because parse_path reads the
            // name again from the word.
            while (!ends_token(i)) {
                if (line[i] == '"') {
                    std::string ignored;
                    if (!read_quoted(line, i, ignored)) {
                        error =
                            "the name in " + std::string(line.substr(start)) + " is not closed with a '\"'";
                        return false;
                    }
                } else {
                    ++i;
                }
            }
        }
        t.raw = std::string(line.substr(start, i - start));
        if (t.kind == Token::Kind::Word) t.value = t.raw;
        // A word stops where ends_token holds, so this catches text stuck to a closing quote or
        // parenthesis, as in (1,2,3)x.
        if (!ends_token(i)) {
            error = "a space is expected after " + t.raw;
            return false;
        }
        out.push_back(std::move(t));
    }
    return true;
}

// Accepts the text only if all of it is one finite number; empty text fails. `integer` reports how
// the number is written, not its value: "2" and "-2" are whole, "2.0" and "2e3" are not.
std::optional<double> parse_number(std::string_view w, bool* integer = nullptr) {
    double v = 0;
    auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size() || !std::isfinite(v)) return std::nullopt;
    if (integer) {
        bool whole = !w.empty();
        for (size_t i = 0; i < w.size(); ++i)
            if (!((w[i] >= '0' && w[i] <= '9') || (i == 0 && w[i] == '-' && w.size() > 1))) whole = false;
        *integer = whole;
    }
    return v;
}

// Leaves i just after the identifier, or where it was when there is none.
std::optional<std::string> read_ident(std::string_view w, size_t& i) {
    size_t start = i;
    while (i < w.size() && is_ident_char(w[i])) ++i;
    if (i == start) return std::nullopt;
    return std::string(w.substr(start, i - start));
}

// Splits a word into a type, an optional object name and a list of steps. Door@"Front
// left".panels[2].open gives type Door, object Front left, and the steps panels, index 2 and open.
// Nothing is looked up here, so a well-formed path to something that does not exist passes and
// fails later, when a command resolves it.
std::optional<ScriptPath> parse_path(std::string_view w, std::string& error) {
    ScriptPath p;
    p.text = std::string(w);
    auto bad = [&](const std::string& why) {
        error = "a path (Type.field) is expected, found " + std::string(w) + ": " + why;
        return std::nullopt;
    };
    size_t i = 0;
    auto type = read_ident(w, i);
    // Digits are identifier characters, so a leading one has to be refused separately.
    if (!type || ((*type)[0] >= '0' && (*type)[0] <= '9')) return bad("it must start with a type name");
    p.type = *type;
    if (i < w.size() && w[i] == '@') {
        ++i;
        std::string name;
        // Without quotes the name ends at the first '.' or '[', so a name containing either must
        // be quoted. The result of read_quoted can be ignored because tokenize has already refused
        // words with an unclosed quote.
        if (i < w.size() && w[i] == '"') {
            read_quoted(w, i, name);
        } else {
            while (i < w.size() && w[i] != '.' && w[i] != '[') name += w[i++];
        }
        if (name.empty()) return bad("an object name is expected after '@'");
        p.object = name;
    }
    while (i < w.size()) {
        if (w[i] == '.') {
            ++i;
            auto m = read_ident(w, i);
            if (!m) return bad("a member name is expected after '.'");
            p.steps.push_back({*m, 0});
        } else if (w[i] == '[') {
            ++i;
            size_t start = i;
            while (i < w.size() && w[i] >= '0' && w[i] <= '9') ++i;
            if (i == start || i >= w.size() || w[i] != ']') return bad("an index [0], [1], ... is expected");
            size_t index = 0;
            // The characters are known to be digits by now, so the conversion can fail only by
            // overflowing size_t.
            if (std::from_chars(w.data() + start, w.data() + i, index).ec != std::errc())
                return bad("the index " + std::string(w.substr(start, i - start)) + " is too large");
            ++i;
            // An index step has an empty member name. A '.' step cannot have one, since read_ident
            // refuses an empty identifier.
            p.steps.push_back({"", index});
        } else {
            return bad(std::string("unexpected '") + w[i] + "'");
        }
    }
    return p;
}

// The number of parts picks the type: three make a Vec3 and four a Color.
std::optional<Value> parse_tuple(const Token& t, std::string& error) {
    std::vector<float> parts;
    std::string_view inside = t.value;
    size_t start = 0;
    for (;;) {
        size_t comma = inside.find(',', start);
        // For the last part `comma` is npos, which as a length means the rest of the text. A
        // trailing comma, as in (1,2,), leaves an empty last part that parse_number refuses.
        std::string_view part = inside.substr(start, comma == std::string_view::npos ? comma : comma - start);
        while (!part.empty() && is_space(part.front())) part.remove_prefix(1);
        while (!part.empty() && is_space(part.back())) part.remove_suffix(1);
        auto v = parse_number(part);
        if (!v) {
            error = "a vector (x,y,z) or colour (r,g,b,a) of numbers is expected, found " + t.raw;
            return std::nullopt;
        }
        parts.push_back(static_cast<float>(*v));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (parts.size() == 3) return Value(Vec3(parts[0], parts[1], parts[2]));
    if (parts.size() == 4) return Value(Color{parts[0], parts[1], parts[2], parts[3]});
    error = "a vector (x,y,z) or colour (r,g,b,a) is expected, found " + t.raw + " with " +
            std::to_string(parts.size()) + (parts.size() == 1 ? " number" : " numbers");
    return std::nullopt;
}

// The texts fill the gap in "... is expected, found ...", so they must read as the start of that
// sentence.
const char* shape_text(ArgShape s) {
    switch (s) {
        case ArgShape::Number:
            return "a number of at least 0";
        case ArgShape::Count:
            return "a whole number of at least 0";
        case ArgShape::Integer:
            return "a whole number";
        case ArgShape::String:
            return "text in double quotes";
        case ArgShape::Name:
            return "a name";
        case ArgShape::Path:
            return "a path (Type.field)";
        case ArgShape::Operation:
            return "a path to an operation (Type.operation)";
        case ArgShape::Value:
            return "a value";
    }
    return "an argument";
}

// Converts one token to the shape its command declares. Literals are stored in arg.value or
// arg.number; paths are stored unresolved in arg.path, which ScriptContext::value_of takes as the
// sign to read the game instead.
bool parse_arg(const Token& t, ArgShape shape, ScriptArg& arg, std::string& error) {
    arg.text = t.raw;
    auto expected = [&]() {
        error = std::string(shape_text(shape)) + " is expected, found " + t.raw;
        return false;
    };
    bool word = t.kind == Token::Kind::Word;
    switch (shape) {
        case ArgShape::Number: {
            bool integer = false;
            auto v = word ? parse_number(t.value, &integer) : std::nullopt;
            if (!v || *v < 0) return expected();
            arg.number = *v;
            arg.value = static_cast<float>(*v);
            return true;
        }
        case ArgShape::Count:
        case ArgShape::Integer: {
            bool integer = false;
            auto v = word ? parse_number(t.value, &integer) : std::nullopt;
            // A count may go up to 2^53, the limit up to which a double holds every whole number
            // exactly. An Integer must fit an int, or the cast below would be undefined.
            bool fits = v && integer &&
                        (shape == ArgShape::Count ? *v >= 0 && *v <= 9007199254740992.0
                                                  : *v >= std::numeric_limits<int>::min() &&
                                                        *v <= std::numeric_limits<int>::max());
            if (!fits) return expected();
            arg.number = *v;
            // A Count is left in arg.number alone, because it can be larger than an int.
            if (shape == ArgShape::Integer) arg.value = static_cast<int>(*v);
            return true;
        }
        case ArgShape::String:
            if (t.kind != Token::Kind::String) return expected();
            arg.value = t.value;
            return true;
        case ArgShape::Name:
            // A name may be a bare word or a quoted string, but not an empty string.
            if (t.kind == Token::Kind::Tuple || t.value.empty()) return expected();
            arg.value = t.value;
            return true;
        case ArgShape::Path:
        case ArgShape::Operation: {
            if (!word) return expected();
            std::string why;
            arg.path = parse_path(t.value, why);
            if (!arg.path) {
                error = why;
                return false;
            }
            // ScriptContext::call uses the last step as the operation's name without checking, so
            // a path with no steps or one ending in an index must be stopped here.
            if (shape == ArgShape::Operation &&
                (arg.path->steps.empty() || arg.path->steps.back().is_index())) {
                error = std::string(shape_text(shape)) + " is expected, found " + t.raw;
                return false;
            }
            return true;
        }
        case ArgShape::Value: {
            if (t.kind == Token::Kind::String) {
                arg.value = t.value;
                return true;
            }
            if (t.kind == Token::Kind::Tuple) {
                auto v = parse_tuple(t, error);
                if (!v) return false;
                arg.value = *v;
                return true;
            }
            // The fixed words are tried before a path, because "true" or "null" would also parse
            // as a bare type name.
            if (t.value == "true" || t.value == "false") {
                arg.value = t.value == "true";
                return true;
            }
            if (t.value == "null") {
                arg.value = RefValue{};
                return true;
            }
            bool integer = false;
            if (auto v = parse_number(t.value, &integer)) {
                // "3" becomes an int, while "3.0" and "3000000000" become floats, the second
                // because it does not fit an int.
                if (integer && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max())
                    arg.value = static_cast<int>(*v);
                else
                    arg.value = static_cast<float>(*v);
                return true;
            }
            std::string why;
            arg.path = parse_path(t.value, why);
            if (!arg.path) {
                error =
                    "a value (true, false, null, a number, \"text\", (x,y,z), (r,g,b,a) or a path) is "
                    "expected, "
                    "found " +
                    t.raw;
                return false;
            }
            return true;
        }
    }
    return expected();
}

}  // namespace

// Stops at the first bad line and returns nullopt with its number, counted from 1, so a script is
// accepted whole or not at all.
std::optional<Script> Script::parse(std::string_view source, ScriptSyntaxError& error) {
    Script script;
    int line_number = 0;
    size_t pos = 0;
    // The last line needs no newline. For "a\nb", of size 3, the second line starts at 2, ends at
    // 3 and sets pos to 4, which ends the loop. Empty source is one blank line and gives an empty
    // script.
    while (pos <= source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        ++line_number;

        auto fail = [&](std::string message) {
            error = {line_number, std::move(message)};
            return std::nullopt;
        };
        std::vector<Token> tokens;
        std::string why;
        if (!tokenize(line, tokens, why)) return fail(why);
        if (tokens.empty()) continue;
        if (tokens[0].kind != Token::Kind::Word) return fail("a command is expected, found " + tokens[0].raw);
        const ScriptCommandInfo* info = find_script_command(tokens[0].value);
        if (!info) return fail("unknown command " + tokens[0].value);
        size_t given = tokens.size() - 1;
        // Optional arguments come last: with three shapes of which one is optional, two or three
        // arguments pass. Adding on the left avoids a subtraction that could wrap.
        if (given > info->args.size() || given + info->optional < info->args.size()) {
            size_t want = info->args.size();
            std::string count = info->optional ? std::to_string(want - info->optional) + " to " + std::to_string(want)
                                               : std::to_string(want);
            return fail(std::string(info->usage) + ": " + count + (want == 1 ? " argument" : " arguments") +
                        " expected, found " + std::to_string(given));
        }
        ScriptCommand cmd;
        cmd.line = line_number;
        cmd.info = info;
        // Omitted optional arguments get no entry, so a command must check args.size() before
        // using them.
        cmd.args.resize(given);
        for (size_t i = 0; i < given; ++i)
            if (!parse_arg(tokens[i + 1], info->args[i], cmd.args[i], why))
                return fail(std::string(info->usage) + ": " + why);
        script.m_commands.push_back(std::move(cmd));
    }
    return script;
}

// --- waiting ---------------------------------------------------------------------------------------

GameTimeWait::GameTimeWait(const Engine& engine, double seconds)
    : m_until(engine.time().time + seconds),
      m_last_time(engine.time().time),
      m_still_since(engine.time().unscaled_time) {}

// Done is tested first, so a wait of 0 seconds ends at once even while game time stands still. For
// a target of 1000 s the rounding allowance is 0.000201 s.
GameTimeWait::State GameTimeWait::poll(const Engine& engine) {
    const TimeState& t = engine.time();
    // The clock sums float frame deltas; allow for their rounding over a long wait.
    if (t.time + 1e-6 + 2e-7 * std::abs(m_until) >= m_until) return State::Done;
    // A change in game time restarts the stall count, which runs on unscaled time. Stalled
    // therefore means one unbroken standstill of kStallSeconds.
    if (t.time != m_last_time) {
        m_last_time = t.time;
        m_still_since = t.unscaled_time;
    } else if (t.unscaled_time - m_still_since >= kStallSeconds) {
        return State::Stalled;
    }
    return State::Waiting;
}

// --- the context -----------------------------------------------------------------------------------

Engine& ScriptContext::engine() const { return Engine::current(); }

void ScriptContext::fail(const std::string& message) {
    // The first message is kept, so errors that follow from it cannot hide the cause.
    if (!m_failure) m_failure = "script:" + std::to_string(line()) + ": " + message;
}

void ScriptContext::fail_at(const ScriptPath& path, const std::string& why) {
    fail(std::string(m_command ? m_command->info->name : "") + " " + path.text + ": " + why);
}

std::optional<Value> ScriptContext::read(const ScriptPath& path) {
    std::string why;
    auto place = script::resolve(path, path.steps.size(), why);
    std::optional<Value> v = place ? script::read(*place, why) : std::nullopt;
    if (!v) fail_at(path, why);
    return v;
}

std::optional<Value> ScriptContext::value_of(const ScriptArg& arg) {
    // A path is read at the moment of the call, so the command sees the game's current value
    // rather than the one at parse time.
    if (arg.path) return read(*arg.path);
    return arg.value;
}

bool ScriptContext::write(const ScriptPath& path, const Value& value) {
    std::string why;
    auto place = script::resolve(path, path.steps.size(), why);
    // The order of the test matters: `place` is dereferenced only after it is known to be set, and
    // whichever step fails leaves its reason in `why`.
    if (!place || !script::write(*place, value, why)) {
        fail_at(path, why);
        return false;
    }
    return true;
}

// The path may lead to a component or to a scene object. With a `type`, the object's component of
// that type is found; without one, the path itself must end at a component. A null result means
// the failure is already recorded.
Component* ScriptContext::component_at(const ScriptPath& path, const TypeInfo* type) {
    std::string why;
    auto place = script::resolve(path, path.steps.size(), why);
    if (place) place = script::follow(*place, why);
    if (!place) {
        fail_at(path, why);
        return nullptr;
    }
    using Kind = script::Place::Kind;
    if (place->kind != Kind::Component && place->kind != Kind::Object) {
        fail_at(path, place->where + " is a value, not a component");
        return nullptr;
    }
    // A component of another type is not refused yet: the lookup below tries place->object for one
    // of the wanted type.
    if (place->kind == Kind::Component && (!type || place->component->type().is_a(*type)))
        return place->component;
    // Without a type a component has been returned above, so what is left here is an object.
    if (!type) {
        fail_at(path, place->where + " is a scene object, not a component");
        return nullptr;
    }
    if (Component* c = place->object->get_component(*type)) return c;
    fail_at(path, "object \"" + place->object->name() + "\" has no " + type->name);
    return nullptr;
}

// Resolves the path without its last step, then invokes that step as an operation on what it
// finds. The result tells whether an operation was found and invoked, not how it went.
bool ScriptContext::call(const ScriptPath& path) {
    std::string why;
    const std::string& op = path.steps.back().member;
    auto place = script::resolve(path, path.steps.size() - 1, why);
    if (place) place = script::follow(*place, why);
    if (!place) {
        fail_at(path, why);
        return false;
    }
    using Kind = script::Place::Kind;
    if (place->kind == Kind::Component) {
        const OpInfo* info = place->component->type().find_op(op);
        if (!info) {
            fail_at(path, place->component->type().name + " has no operation " + op);
            return false;
        }
        info->call(*place->component);
        return true;
    }
    if (place->kind == Kind::Object) {
        // The one component of the object that has the operation.
        std::vector<Component*> with;
        for (auto& c : place->object->components())
            if (!c->destroying() && c->type().find_op(op)) with.push_back(c.get());
        // There must be exactly one candidate. With none or several the script fails instead of
        // picking one by component order.
        if (with.size() == 1) {
            with[0]->type().find_op(op)->call(*with[0]);
            return true;
        }
        fail_at(path, "object \"" + place->object->name() + "\" has " +
                          (with.empty() ? "no component" : std::to_string(with.size()) + " components") +
                          " with an operation " + op);
        return false;
    }
    fail_at(path, place->where + " is a value, not a component");
    return false;
}

// --- the runner ------------------------------------------------------------------------------------

ScriptRunner::ScriptRunner(Script script, std::function<void()> load_first_scene)
    : m_script(std::move(script)), m_load_first_scene(std::move(load_first_scene)) {}

// Loads the first scene at most once, and just when something needs it. The flag is set before the
// callback, so a nested call cannot load it again.
void ScriptRunner::ensure_scene() {
    if (m_scene_loaded) return;
    m_scene_loaded = true;
    if (m_load_first_scene) m_load_first_scene();
}

// Runs as many commands as it can without a frame passing. On NeedsFrame the caller must run one
// engine frame and call again; Failed and Finished come back unchanged on further calls.
ScriptStatus ScriptRunner::advance() {
    if (!m_failure.empty()) return ScriptStatus::Failed;
    auto failed = [&] {
        m_failure = *m_ctx.m_failure;
        m_task = nullptr;
        return ScriptStatus::Failed;
    };
    const auto& commands = m_script.commands();
    for (;;) {
        if (m_task) {
            // The context is pointed back at the command that left the task, so a failure names
            // that command and its line.
            m_ctx.m_command = m_task_command;
            TaskState s = m_task(m_ctx);
            // A task may fail without giving a message. One is supplied here because failed()
            // dereferences m_failure.
            if (s == TaskState::Failed && !m_ctx.failed())
                m_ctx.fail(std::string(m_task_command->info->name) + " failed");
            if (m_ctx.failed()) return failed();
            if (s == TaskState::Continue) {
                // The coming frame needs a world to run in, even if no command so far has asked
                // for a scene.
                ensure_scene();
                return ScriptStatus::NeedsFrame;
            }
            m_task = nullptr;
        }
        if (m_next >= commands.size()) return ScriptStatus::Finished;
        // The position moves on before the command runs, so a call made after a wait continues
        // with the next command instead of repeating this one.
        const ScriptCommand& c = commands[m_next++];
        if (c.info->needs_scene) ensure_scene();
        m_ctx.m_command = &c;
        // Clears the slot so that a task found in it afterwards was left by this command.
        m_ctx.m_task = nullptr;
        c.info->run(m_ctx, c.args);
        if (m_ctx.failed()) return failed();
        if (m_ctx.m_task) {
            // The loop polls the new task straight away, so a wait that is already met costs no
            // frame.
            m_task = std::move(m_ctx.m_task);
            // A move does not promise to leave its source empty, so the slot is reset explicitly.
            m_ctx.m_task = nullptr;
            m_task_command = &c;
        }
    }
}

}  // namespace citybus
