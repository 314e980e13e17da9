// The script's command set, in one place. README.script.md documents every entry.

#include <memory>

#include "app/autopilot.h"
#include "app/placement.h"
#include "app/script.h"
#include "app/script_paths.h"
#include "platform/engine.h"
#include "platform/kits/vehicle/dashboard_button.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"
#include "platform/navigation/navigation_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene_manager.h"
#include "platform/ui/ui.h"

namespace citybus {

namespace {

using Args = std::vector<ScriptArg>;
using script::format_value;

// The cast relies on the argument's shape: Name and String arguments are stored as strings when
// the script is read. Used on another shape, std::get would throw std::bad_variant_access instead
// of failing the script with a message.
const std::string& text_of(const ScriptArg& a) { return std::get<std::string>(a.value); }

std::string quoted(const std::string& s) { return format_value(Value(s)); }

// --- time ---

void run_wait(ScriptContext& ctx, const Args& a) {
    // The wait keeps state between polls, and the FrameTask holding the lambda is a std::function,
    // which may be copied. The shared pointer makes every copy poll the same wait.
    auto wait = std::make_shared<GameTimeWait>(ctx.engine(), a[0].number);
    ctx.keep_going([wait](ScriptContext& c) {
        switch (wait->poll(c.engine())) {
            case GameTimeWait::State::Done:
                return TaskState::Done;
            case GameTimeWait::State::Waiting:
                return TaskState::Continue;
            case GameTimeWait::State::Stalled:
                break;
        }
        c.fail("wait " + c.command().args[0].text + ": game time stood still for " +
               std::to_string(static_cast<int>(GameTimeWait::kStallSeconds)) +
               " s of real time (Time.timeScale is 0)");
        return TaskState::Failed;
    });
}

// The target is a frame number fixed when the command starts. At frame 10, `wait-frames 3` ends
// once the count reaches 13; with 0 the target is the current frame, so the first check, made at
// once, already ends it.
void run_wait_frames(ScriptContext& ctx, const Args& a) {
    uint64_t until = ctx.engine().time().frame_count + static_cast<uint64_t>(a[0].number);
    ctx.keep_going([until](ScriptContext& c) {
        return c.engine().time().frame_count >= until ? TaskState::Done : TaskState::Continue;
    });
}

void run_wait_real(ScriptContext& ctx, const Args& a) {
    double until = ctx.engine().time().unscaled_time + a[0].number;
    ctx.keep_going([until](ScriptContext& c) {
        double now = c.engine().time().unscaled_time;
        // The slack lets a clock that lands a rounding error short of the target count as there,
        // instead of costing one more frame. It grows with the target because rounding does: for a
        // target of 100 s it is 0.000001 + 0.00002 = 0.000021 s.
        return now + 1e-6 + 2e-7 * until >= until ? TaskState::Done : TaskState::Continue;
    });
}

// --- operations and buttons ---

void run_press(ScriptContext& ctx, const Args& a) { ctx.call(*a[0].path); }

// The path may name the button itself, its scene object or another component of that object, since
// component_at is given the Button type. That type is also what makes the static_cast valid. On
// null the failure is already recorded, so nothing is added here.
void run_click(ScriptContext& ctx, const Args& a) {
    // As a player would: nothing happens unless the button takes input.
    if (auto* button = static_cast<Button*>(ctx.component_at(*a[0].path, &Button::static_type())))
        button->click();
}

// --- fields ---

void run_set(ScriptContext& ctx, const Args& a) {
    // The value is taken first, and if its path leads nowhere the field is left untouched. With a
    // path as the value, this copies what that path holds at this moment.
    if (auto v = ctx.value_of(a[1])) ctx.write(*a[0].path, *v);
}

void run_expect(ScriptContext& ctx, const Args& a) {
    // The wanted value may be a path too, so both sides can fail. value_of and read record their
    // own message, hence the bare returns.
    auto want = ctx.value_of(a[1]);
    if (!want) return;
    auto found = ctx.read(*a[0].path);
    if (!found) return;
    // The fixed tolerance applies to each number or component by itself, so 0.50005 passes for 0.5
    // while 0.501 does not. Strings, booleans and references ignore it.
    if (!script::values_match(*found, *want, 1e-4, false))
        ctx.fail("expect " + a[0].text + ": expected " + format_value(*want) + ", found " +
                 format_value(*found));
}

void run_expect_near(ScriptContext& ctx, const Args& a) {
    auto want = ctx.value_of(a[1]);
    if (!want) return;
    auto found = ctx.read(*a[0].path);
    if (!found) return;
    // Only these kinds have a distance. Anything else would be compared exactly, and the tolerance
    // in the script would silently mean nothing.
    auto nearable = [](const Value& v) {
        return script::is_numeric(v) || std::holds_alternative<Vec3>(v) || std::holds_alternative<Color>(v);
    };
    std::string head = "expect-near " + a[0].text + ": expected ";
    if (!nearable(*want) || !nearable(*found)) {
        // Names the side that does not fit. When neither does, the wanted value is the one
        // reported, as it is tested first.
        const Value& odd = nearable(*want) ? *found : *want;
        ctx.fail(head + "a number, vector or colour, found " + format_value(odd));
        return;
    }
    // Here the tolerance is a straight-line distance, unlike in `expect`: (0,0,0) and (3,4,0) are
    // 5 apart, so they need a tolerance of 5, although no single axis differs by more than 4.
    if (!script::values_match(*found, *want, a[2].number, true))
        ctx.fail(head + format_value(*want) + " within " + a[2].text + ", found " + format_value(*found));
}

void run_expect_count(ScriptContext& ctx, const Args& a) {
    const std::string& name = text_of(a[0]);
    // An unknown name has to fail by itself. Otherwise a misspelt type would pass as `expect-count
    // Typo 0`.
    const TypeInfo* type = TypeRegistry::find(name);
    if (!type) {
        ctx.fail("expect-count " + name + ": no component type named " + name);
        return;
    }
    // This is the same find_all call that pick_instance starts from, so the count covers the same
    // instances a path would choose among.
    size_t found = ctx.engine().find_all(*type, true).size();
    auto want = static_cast<size_t>(a[1].number);
    if (found != want)
        ctx.fail("expect-count " + name + ": expected " + a[1].text +
                 " instances in the loaded scenes, found " + std::to_string(found));
}

// --- the save store ---

void run_save_int(ScriptContext& ctx, const Args& a) {
    // The Integer shape stores its value as an int, which std::get<int> depends on. A change to
    // how that shape is parsed must keep the two in step.
    ctx.engine().save().set_int(text_of(a[0]), std::get<int>(a[1].value));
}

void run_save_string(ScriptContext& ctx, const Args& a) {
    ctx.engine().save().set_string(text_of(a[0]), text_of(a[1]));
}

// What the store holds under a key, as the messages show it.
std::string stored_text(const SaveStore& store, const std::string& key) {
    // The missing key has to be handled first: reading it as an integer would return the two
    // different fallbacks below and make it look like a string.
    if (!store.has_key(key)) return "nothing (no such key)";
    // An integer reads the same whatever the fallback; a string does not.
    if (store.get_int(key, 1) == store.get_int(key, 2))
        return "the integer " + std::to_string(store.get_int(key));
    return "the string " + quoted(store.get_string(key));
}

void run_expect_save_int(ScriptContext& ctx, const Args& a) {
    const SaveStore& store = ctx.engine().save();
    const std::string& key = text_of(a[0]);
    int want = std::get<int>(a[1].value);
    // A key never written reads as 0, as the game reads it; a string there does not.
    bool is_int = !store.has_key(key) || store.get_int(key, 1) == store.get_int(key, 2);
    // The kind is tested before the number, so a string under the key fails even when 0 is wanted
    // and get_int falls back to 0.
    if (!is_int || store.get_int(key) != want)
        ctx.fail("expect-save-int " + key + ": expected " + std::to_string(want) + ", found " +
                 stored_text(store, key));
}

void run_expect_save_string(ScriptContext& ctx, const Args& a) {
    const SaveStore& store = ctx.engine().save();
    const std::string& key = text_of(a[0]);
    const std::string& want = text_of(a[1]);
    // The test of run_expect_save_int turned round: fallbacks 1 and 2 coming back as two different
    // results mean that no integer is stored. A missing key also gets past this and is then judged
    // by what get_string returns for it.
    bool is_string = !store.has_key(key) || store.get_int(key, 1) != store.get_int(key, 2);
    if (!is_string || store.get_string(key) != want)
        ctx.fail("expect-save-string " + key + ": expected " + quoted(want) + ", found " +
                 stored_text(store, key));
}

// --- the log and the scenes ---

void run_expect_log(ScriptContext& ctx, const Args& a) {
    const std::string& text = text_of(a[0]);
    const Log& log = ctx.engine().log();
    if (!log.contains(text)) {
        uint64_t n = log.written();
        ctx.fail("expect-log: expected a log line containing " + quoted(text) + ", found none among " +
                 std::to_string(n) + (n == 1 ? " line" : " lines"));
    }
}

void run_expect_no_log(ScriptContext& ctx, const Args& a) {
    const std::string& text = text_of(a[0]);
    // The line is fetched, not just tested for, so that the message can show what was logged and
    // when.
    std::optional<LogLine> l = ctx.engine().log().first_containing(text);
    if (!l) return;
    char stamp[32];
    // Puts the time in front of the text, so a line logged at 3.5 s is shown as "[3.50] text".
    // snprintf cuts off at the size of the buffer, so an extreme time cannot overrun it.
    std::snprintf(stamp, sizeof stamp, "[%.2f] ", l->time);
    ctx.fail("expect-no-log: expected no log line containing " + quoted(text) + ", found " +
             quoted(stamp + l->text));
}

void run_expect_scene(ScriptContext& ctx, const Args& a) {
    const std::string& want = text_of(a[0]);
    std::string found = ctx.engine().scenes().active_scene_name();
    if (found != want) ctx.fail("expect-scene: expected scene " + quoted(want) + ", found " + quoted(found));
}

// --- driving ---

// The scene object a path names (a reference to an object, or a component standing for its object).
SceneObject* object_at(ScriptContext& ctx, const ScriptArg& arg) {
    std::optional<Value> v = ctx.read(*arg.path);
    if (!v) return nullptr;
    const auto* ref = std::get_if<RefValue>(&*v);
    // A reference holds an id, not a pointer, and is looked up at the moment of use. A value that
    // is no reference, or an id with no object, leaves null here; both casts then give null and
    // the command fails below.
    Object* o = ref ? ObjectTable::current().get(ref->id) : nullptr;
    if (auto* so = dynamic_cast<SceneObject*>(o)) return so;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->object();
    ctx.fail(ctx.command().info->name + std::string(" ") + arg.text + ": expected a scene object, found " +
             format_value(*v));
    return nullptr;
}

// Records the failure itself, under the name of whichever command is running, so callers only
// return on null.
VehicleController* player_bus(ScriptContext& ctx) {
    VehicleController* bus = VehicleSceneManager::player_vehicle();
    if (!bus) ctx.fail(std::string(ctx.command().info->name) + ": no player bus in the loaded scenes");
    return bus;
}

void run_place_bus(ScriptContext& ctx, const Args& a) {
    SceneObject* target = object_at(ctx, a[0]);
    if (!target) return;
    VehicleController* bus = player_bus(ctx);
    if (!bus) return;
    // The bus takes over the target's rotation as well as its position, so it ends up facing the
    // way the target does. It goes through the same helper as writing an object's `position`,
    // which keeps the rotation instead.
    place_at_rest(bus->object(), target->position(), target->rotation());
}

void run_drive_to(ScriptContext& ctx, const Args& a) {
    SceneObject* target = object_at(ctx, a[0]);
    if (!target) return;
    VehicleController* bus = player_bus(ctx);
    if (!bus) return;
    NavMesh* mesh = ctx.engine().system<NavigationSystem>().mesh_for(bus->object());
    if (!mesh) {
        ctx.fail("drive-to " + a[0].text + ": no navigation mesh in this scene");
        return;
    }
    // The optional SECONDS argument is simply absent from the list when left out, so the size has
    // to be checked before a[1] is read. The limit is game time and starts now, so the time the
    // engine takes to start counts towards it.
    const double limit = a.size() > 1 ? a[1].number : 240.0;
    const double until = ctx.engine().time().time + limit;
    // The goal is fixed when the command starts; a target that moves afterwards does not take it
    // along.
    const Vec3 goal = target->position();
    auto pilot = std::make_shared<Autopilot>(*bus, *mesh);
    // The drive lasts many frames and the bus may be destroyed on the way. The Ref is asked again
    // before each frame, where a plain pointer could be left dangling.
    Ref<VehicleController> ref(bus);
    // A by-value capture is const inside this lambda, so the flag sits behind a shared pointer.
    // That lets it change, and copies of the task share it.
    auto planned = std::make_shared<bool>(false);

    // The engine is started with the key, as a player would.
    if (!bus->engineRunning && !bus->engineStarting) {
        // The dashboard button is used only if it is there and live; otherwise the controller is
        // called directly. The enclosing check matters because startOrStopEngine, going by its
        // name and use, is a toggle that must not be applied to a running engine.
        DashboardButton* key = ctx.engine().find<DashboardButton>();
        if (key && key->live())
            key->press();
        else
            bus->startOrStopEngine();
    }
    ctx.keep_going([=](ScriptContext& c) {
        VehicleController* b = ref.get();
        // Must stay ahead of everything below, since the autopilot was built on this same bus and
        // is not to be used once the bus is gone.
        if (!b) {
            c.fail("drive-to " + a[0].text + ": the bus is gone");
            return TaskState::Failed;
        }
        if (c.engine().time().time > until + 1e-9) {
            pilot->release();
            c.fail("drive-to " + a[0].text + ": not there after " + a.back().text + " s, " + pilot->describe());
            return TaskState::Failed;
        }
        // Nothing is planned or steered until the engine runs. The time limit is tested above this
        // line, so an engine that does not start ends in a failure and not in an endless wait.
        if (!b->engineRunning) return TaskState::Continue;
        if (!*planned) {
            *planned = true;
            // The route is planned once, on the first frame with the engine running, so it starts
            // from where the bus stands then.
            if (!pilot->set_target(goal, target->rotation())) {
                c.fail("drive-to " + a[0].text + ": no road leads there from " + pilot->describe());
                return TaskState::Failed;
            }
        }
        // Held in place by the stop it drove into: that is arriving too.
        Rigidbody* body = b->rigidbody();
        // Three things must hold together: the body is constrained, the bus is almost still, and
        // it is less than 3 units from the goal. A bus held 2 units away at speed 0.1 has arrived;
        // one held 5 units away drives on until the time limit.
        bool held = body && body->constraints != RigidbodyConstraints::None && std::abs(b->speed) < 0.5f &&
                    glm::length(b->object().position() - goal) < 3.0f;
        // When the bus is held, the `||` skips the autopilot's update for this frame, so no
        // further driving step is taken before it is released.
        if (held || pilot->update(c.engine().time().delta_time) == Autopilot::State::Arrived) {
            pilot->release();
            return TaskState::Done;
        }
        return TaskState::Continue;
    });
}

}  // namespace

const std::vector<ScriptCommandInfo>& script_commands() {
    using S = ArgShape;
    // Built on the first call and constant from then on, so pointers to its entries, such as the
    // one in ScriptCommand::info, stay valid. The true or false in each entry is needs_scene; the
    // 1 that ends drive-to lets its last argument be left out.
    static const std::vector<ScriptCommandInfo> commands = {
        {"wait", {S::Number}, "wait S", true, run_wait},
        {"wait-frames", {S::Count}, "wait-frames N", true, run_wait_frames},
        {"wait-real", {S::Number}, "wait-real S", true, run_wait_real},
        {"press", {S::Operation}, "press Type.operation", true, run_press},
        {"click", {S::Path}, "click PATH", true, run_click},
        {"set", {S::Path, S::Value}, "set PATH VALUE", true, run_set},
        {"expect", {S::Path, S::Value}, "expect PATH VALUE", true, run_expect},
        {"expect-near",
         {S::Path, S::Value, S::Number},
         "expect-near PATH VALUE TOLERANCE",
         true,
         run_expect_near},
        {"expect-count", {S::Name, S::Count}, "expect-count Type N", true, run_expect_count},
        {"save-int", {S::Name, S::Integer}, "save-int KEY N", false, run_save_int},
        {"save-string", {S::Name, S::String}, "save-string KEY \"S\"", false, run_save_string},
        {"expect-save-int", {S::Name, S::Integer}, "expect-save-int KEY N", false, run_expect_save_int},
        {"expect-save-string",
         {S::Name, S::String},
         "expect-save-string KEY \"S\"",
         false,
         run_expect_save_string},
        {"expect-log", {S::String}, "expect-log \"TEXT\"", true, run_expect_log},
        {"expect-no-log", {S::String}, "expect-no-log \"TEXT\"", true, run_expect_no_log},
        {"expect-scene", {S::Name}, "expect-scene NAME", true, run_expect_scene},
        {"place-bus", {S::Path}, "place-bus PATH", true, run_place_bus},
        {"drive-to", {S::Path, S::Number}, "drive-to PATH [SECONDS]", true, run_drive_to, 1},
    };
    return commands;
}

// Names must match exactly, upper and lower case included. Null means there is no such command,
// which the caller has to check.
const ScriptCommandInfo* find_script_command(std::string_view name) {
    for (const auto& c : script_commands())
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace citybus
