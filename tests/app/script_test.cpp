/*
 * Checks the script language at two levels. The parse tests hand source text to Script::parse and
 * look at the commands or the syntax error it gives; the run tests pass a script to run_headless
 * inside this process and look at the exit code, the log and the error text. Most run tests play
 * in a small scene made by build_depot, with build_yard as the scene to switch to. Names, values
 * and instance counts from those builders are quoted in the scripts and expected messages, so a
 * change to a builder usually means a change to the tests. Runs within one test share a data
 * folder, so a later run sees what an earlier one saved.
 */
#include "app/script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../platform/faulty_disk.h"
#include "../platform/test_components.h"
#include "app/headless.h"
#include "platform/save_store.h"
#include "platform/scene_manager.h"
#include "platform/ui/ui.h"
#include "scenes/scene_names.h"
#include "script_components.h"

namespace citybus::testing {
namespace {

namespace fs = std::filesystem;

// --- reading scripts -------------------------------------------------------------------------------

TEST(ScriptParse, SyntaxErrorsNameTheLine) {
    // The message is a fragment looked for anywhere in the error, so a row can quote just the part
    // it is about. The line counts from 1.
    struct Case {
        const char* source;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"wait", 1, "wait S: 1 argument expected, found 0"},
        {"# setup\n\n  wiat 1", 3, "unknown command wiat"},
        {"wait 1\nwait 1 2", 2, "wait S: 1 argument expected, found 2"},
        {"wait -1", 1, "wait S: a number of at least 0 is expected, found -1"},
        {"wait soon", 1, "a number of at least 0 is expected, found soon"},
        {"wait-frames 1.5", 1, "wait-frames N: a whole number of at least 0 is expected, found 1.5"},
        {"save-int money 99999999999", 1, "save-int KEY N: a whole number is expected, found 99999999999"},
        {"save-string plaka abc", 1, "text in double quotes is expected, found abc"},
        {"expect-log wallet", 1, "expect-log \"TEXT\": text in double quotes is expected, found wallet"},
        {"expect Probe.label \"abc", 1, "is not closed with a '\"'"},
        {"expect Probe.label \"a\"b", 1, "a space is expected after \"a\""},
        {"expect Probe.position (1,2)", 1, "found (1,2) with 2 numbers"},
        {"expect Probe.position (1,2,x)", 1, "(r,g,b,a) of numbers is expected, found (1,2,x)"},
        {"expect Probe.position (1,2,3", 1, "is not closed with a ')'"},
        {"press Probe", 1,
         "press Type.operation: a path to an operation (Type.operation) is expected, found Probe"},
        {"press Probe.items[0]", 1, "a path to an operation"},
        {"expect Probe..x 1", 1, "a member name is expected after '.'"},
        {"expect Probe@.x 1", 1, "an object name is expected after '@'"},
        {"set Probe.numbers[x] 1", 1, "an index [0], [1], ... is expected"},
        {"set Probe.numbers[99999999999999999999] 1", 1, "the index 99999999999999999999 is too large"},
        {"expect 3 1", 1, "it must start with a type name"},
        {"expect Probe.label %", 1, "a value (true, false, null"},
        {"\"wait\" 1", 1, "a command is expected, found \"wait\""},
    };
    for (const Case& c : cases) {
        ScriptSyntaxError error;
        EXPECT_FALSE(Script::parse(c.source, error)) << c.source;
        EXPECT_EQ(error.line, c.line) << c.source;
        EXPECT_NE(error.message.find(c.message), std::string::npos)
            << c.source << "\n  gave: " << error.message;
        // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
        // check.
        EXPECT_EQ(error.text().rfind("script:" + std::to_string(c.line) + ": ", 0), 0u);
    }
}

TEST(ScriptParse, ReadsArgumentsCommentsAndLineNumbers) {
    const char* source =
        "# a comment line\r\n"
        "\n"
        "wait 0.5   # trailing comment\n"
        "expect Probe@\"bus stop\".label \"say \\\"hi\\\" # not a comment\"\n"
        "set Probe.numbers[2] -3\n"
        "expect Image.color (1, 0.5, 0, 1)\n"
        "expect Probe.position (1,2,3)\n"
        "expect Probe.flag true\n"
        "expect Probe.other null\n"
        "expect Probe.speed Probe@b.speed\n"
        "save-int \"key with space\" 7\n"
        "expect-scene GamePlay";
    ScriptSyntaxError error;
    auto script = Script::parse(source, error);
    // The checks below dereference the script, so a failed parse has to end the test here.
    ASSERT_TRUE(script) << error.text();
    const auto& c = script->commands();
    ASSERT_EQ(c.size(), 10u);
    std::vector<int> lines;
    for (const auto& cmd : c) lines.push_back(cmd.line);
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // STREQ compares the characters; EXPECT_EQ on C strings would compare pointers.
    EXPECT_STREQ(c[0].info->name, "wait");
    EXPECT_DOUBLE_EQ(c[0].args[0].number, 0.5);
    ASSERT_TRUE(c[1].args[0].path);
    EXPECT_EQ(c[1].args[0].path->type, "Probe");
    EXPECT_EQ(c[1].args[0].path->object, std::optional<std::string>("bus stop"));
    ASSERT_EQ(c[1].args[0].path->steps.size(), 1u);
    EXPECT_EQ(c[1].args[0].path->steps[0].member, "label");
    // Inside quotes a # is ordinary text and \" stands for a quote, so neither ends the value
    // early.
    EXPECT_EQ(c[1].args[1].value, Value(std::string("say \"hi\" # not a comment")));
    // An index is a step of its own: ".numbers[2]" gives the member step "numbers" and then the
    // index step 2.
    const auto& steps = c[2].args[0].path->steps;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(steps[1].is_index());
    EXPECT_EQ(steps[1].index, 2u);
    EXPECT_EQ(c[2].args[1].value, Value(-3));
    EXPECT_EQ(c[3].args[1].value, Value(Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(c[4].args[1].value, Value(Vec3(1, 2, 3)));
    EXPECT_EQ(c[5].args[1].value, Value(true));
    // The word null reads as an empty reference, a value in its own right rather than a missing
    // argument.
    EXPECT_EQ(c[6].args[1].value, Value(RefValue{}));
    // A path may stand where a value is expected. It stays a path in the parsed command, because
    // what it refers to is not known until the script runs.
    ASSERT_TRUE(c[7].args[1].path);
    EXPECT_EQ(c[7].args[1].path->object, std::optional<std::string>("b"));
    // Keys and scene names may be bare words, as in expect-scene GamePlay; quotes are needed for a
    // key with spaces. Both forms end up as the same kind of string value.
    EXPECT_EQ(c[8].args[0].value, Value(std::string("key with space")));
    EXPECT_EQ(c[8].args[1].value, Value(7));
    EXPECT_EQ(c[9].args[0].value, Value(std::string("GamePlay")));
}

// --- running scripts against a small scene ---------------------------------------------------------

// "Startup": a bus with a Probe wired to a stop, an inactive Probe, two lamps (one off), a button,
// a bar, a wallet that reads the store, dice, a scene switcher and a clock. "Yard": one greeter.
void build_depot() {
    Engine& e = Engine::current();
    auto& bus = e.create_object("bus");
    bus.set_tag("Player");
    bus.set_layer(8);
    auto& stop = e.create_object("stop");
    // The sign is a child of the stop with local position (1,0,0), so its world position is
    // (1,0,10). Scripts check that sum, and check it again as (2,2,3) after moving the stop to
    // (1,2,3).
    stop.set_position({0, 0, 10});
    auto& sign = e.create_object("sign", &stop);
    sign.set_local_position({1, 0, 0});
    auto& off = e.create_object("off");
    // Being inactive, this object's Probe makes the total three instances with two active, the
    // counts that the "none picked" message quotes.
    off.set_active(false);

    auto& pb = bus.add_component<Probe>();
    auto& ps = stop.add_component<Probe>();
    // The label is set through the returned component directly, as this Probe is not needed again
    // in the builder.
    off.add_component<Probe>().label = "off";
    pb.label = "bus";
    pb.speed = 2.5f;
    // Three entries, so [3] is the first index out of range in the failure cases.
    pb.numbers = {4, 5, 6};
    // "other" takes the object itself while "buddy" takes its Probe component. Scripts rely on the
    // difference: buddy.label reads a field at once, but other needs a component name or a member
    // that settles which component is meant.
    pb.other = stop;
    pb.buddy = ps;
    // The stop has a Probe and the sign has none, so items[0] can be assigned to buddy and
    // items[1] is refused.
    pb.items = {Ref<SceneObject>(stop), Ref<SceneObject>(sign)};
    ps.label = "stop";

    e.create_object("lamp 1").add_component<Lamp>();
    auto& lamp2 = e.create_object("lamp 2");
    lamp2.add_component<Lamp>();
    // With this lamp off, plain "Lamp" in a script resolves to lamp 1. Two active lamps would make
    // the path ambiguous and fail the script.
    lamp2.set_active(false);

    // Clicks depend on this component: a script that disables it sees clicks on the button do
    // nothing.
    e.create_object("ui").add_component<EventSystem>();
    auto& canvas = e.create_object("canvas");
    canvas.add_component<Canvas>();
    auto& play = e.create_object("play", &canvas);
    play.add_component<Button>().bind(pb, "tick");
    play.add_component<Text>().text = "Play";
    auto& bar = e.create_object("bar", &canvas);
    // This is the scene's one Image, so scripts may write "Image" without an object name. A second
    // active one would break those paths.
    auto& image = bar.add_component<Image>();
    image.color = {1, 0.5f, 0, 1};
    image.fillAmount = 0.5f;

    // Its Awake logs the stored money. Tests count on this being the single line logged while the
    // scene loads, for example "none among 1 line".
    e.create_object("wallet").add_component<Wallet>();
    e.create_object("dice").add_component<Dice>();
    e.create_object("switch").add_component<Switcher>().target = "Yard";
    e.create_object("clock").add_component<SecondsLog>();
}

// One Probe here against three in the depot: a count of 1 after the switch shows that the old
// scene's objects are gone and the new ones are there.
void build_yard() {
    auto& yard = Engine::current().create_object("yard");
    yard.add_component<Greeter>().label = "yard";
    yard.add_component<Probe>().label = "yard";
}

void register_test_scenes(SceneManager& scenes) {
    // co_return is what makes the lambda a coroutine giving BuildSteps. Nothing in the body
    // suspends, so the whole scene is built in one step.
    scenes.register_scene(kStartupScene, []() -> BuildSteps {
        build_depot();
        co_return;
    });
    scenes.register_scene("Yard", []() -> BuildSteps {
        build_yard();
        co_return;
    });
}

struct RunResult {
    int code;
    std::string out;
    std::string err;
};

// Gives each test a data folder of its own and removes it afterwards. The folder lasts as long as
// the fixture, not a run, which is what lets tests check saved values across runs.
class ScriptRun : public ::testing::Test {
protected:
    ScriptRun() {
        // The counter separates tests within one process and the process id separates processes
        // running side by side.
        static int counter = 0;
        m_dir = fs::temp_directory_path() /
                ("citybus-script-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // Clears what an earlier process with the same id may have left behind. The folder is not
        // created here; that is left to the code under test.
        fs::remove_all(m_dir);
    }
    ~ScriptRun() override { fs::remove_all(m_dir); }

    RunResult run(const std::string& script, HeadlessOptions options = {},
                  const SceneRegistration& scenes = register_test_scenes) {
        // The fixture's folder is a default, so a test may name another. The script, in contrast,
        // always replaces whatever options.script_source held.
        if (options.data_dir.empty()) options.data_dir = m_dir.string();
        options.script_source = script;
        std::ostringstream out, err;
        int code = run_headless(options, scenes, out, err);
        return {code, out.str(), err.str()};
    }
    // A good run must also leave the error stream empty, so a warning there fails the test even
    // with exit code 0. These are EXPECTs, so the caller still gets the result and goes on to its
    // own checks.
    RunResult run_ok(const std::string& script, HeadlessOptions options = {}) {
        RunResult r = run(script, std::move(options));
        EXPECT_EQ(r.code, kExitOk) << r.err;
        EXPECT_EQ(r.err, "");
        return r;
    }

    fs::path m_dir;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// At the default 60 frames a second three frames add 0.05 s, taking 0.5 to 0.55. At half speed
// "wait 1" needs two real seconds: game time goes to 1.55 and unscaled time to 2.55. "wait-real 1"
// then adds 0.5 to the first and 1 to the second, giving 2.05 and 3.55.
TEST_F(ScriptRun, WaitsCountScaledTimeFramesAndRealTime) {
    run_ok(
        "expect Time.time 0\n"
        "wait 0.5\n"
        "expect Time.time 0.5\n"
        "wait-frames 3\n"
        "expect Time.time 0.55\n"
        "set Time.timeScale 0.5\n"
        "wait 1\n"
        "expect Time.time 1.55\n"
        "expect Time.unscaledTime 2.55\n"
        "wait-real 1\n"
        "expect Time.time 2.05\n"
        "expect Time.unscaledTime 3.55\n"
        "expect Time.timeScale 0.5\n");

    // A wait ends at the first frame at or after its time; a zero wait runs no frame.
    HeadlessOptions ten_fps;
    // Frames now fall at 0.1, 0.2 and 0.3, so a wait of 0.25 ends at 0.3, not at 0.25.
    ten_fps.fps = 10;
    run_ok("wait 0.25\nexpect Time.time 0.3\nwait 0\nwait-frames 0\nexpect Time.time 0.3\n", ten_fps);
}

TEST_F(ScriptRun, WaitGivesUpWhenGameTimeStandsStill) {
    RunResult r = run("set Time.timeScale 0\nwait 1\n");
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_TRUE(contains(r.err, "script:2: wait 1: game time stood still for 600 s of real time")) << r.err;
}

// The wallet reads the store once, in Awake, so 250 can show up only if save-int ran before the
// scene loaded. The expects after it run before any frame: Awake has happened but Start has not,
// which is why started turns true only after wait-frames 1.
TEST_F(ScriptRun, LeadingCommandsPrepareTheStoreBeforeTheFirstFrame) {
    RunResult r = run_ok(
        "save-int money 250\n"
        "expect Wallet.money 250\n"
        "expect Wallet.started false\n"
        "expect-count Probe 3\n"
        "wait-frames 1\n"
        "expect Wallet.started true\n");
    EXPECT_TRUE(contains(r.out, "[0.00] wallet 250\n")) << r.out;
}

// Follows the counters through one long run. The stop's Probe is pressed by two routes and reaches
// 2. The bus's goes from 1 by press to 2 and 3 by clicks, stays at 3 while the button is not
// interactable, the event system is off or the object is inactive, and reaches 4 once all are
// restored. A click that has no effect is not a script failure; the unchanged counter is what
// shows it.
TEST_F(ScriptRun, PressCallsOperationsAndClickActsAsAPlayer) {
    run_ok(
        "press Probe@bus.tick\n"
        "expect Probe@bus.counter 1\n"
        "press Probe@off.tick\n"  // press reaches an inactive instance too
        "expect Probe@off.counter 1\n"
        "press Lamp.toggle\n"  // the only active one of two
        "expect Lamp@\"lamp 1\".on true\n"
        "expect Lamp@\"lamp 2\".on false\n"
        "press Probe@bus.other.Probe.tick\n"
        "press Probe@bus.other.tick\n"  // the object's one component with that operation
        "expect Probe@stop.counter 2\n"
        "click Button@play\n"
        "expect Probe@bus.counter 2\n"
        "click Text@play\n"  // a component stands for its object's button
        "expect Probe@bus.counter 3\n"
        "set Button@play.interactable false\n"
        "click Button@play\n"
        "expect Probe@bus.counter 3\n"
        "set Button@play.interactable true\n"
        "set EventSystem.enabled false\n"
        "click Button@play\n"
        "expect Probe@bus.counter 3\n"
        "set EventSystem.enabled true\n"
        "set Button@play.activeSelf false\n"
        "click Button@play\n"
        "expect Probe@bus.counter 3\n"
        "set Button@play.activeSelf true\n"
        "click Button@play\n"
        "expect Probe@bus.counter 4\n");
}

// One script, so each step builds on the state left by those before it; moving or removing a line
// can break later ones. The tolerances are chosen close to their limits: 7 against 7.00005 differs
// by 0.00005 and 2.5 against 2.50009 by 0.00009, both under 0.0001. For the vector (1,2.03,3.03)
// the distance from (1,2,3) is about 0.042, inside 0.05.
TEST_F(ScriptRun, SetAndExpectReachFieldsArraysReferencesAndObjects) {
    run_ok(
        "expect Probe@bus.label \"bus\"\n"
        "set Probe@bus.label \"coach\"\n"
        "expect Probe@bus.label \"coach\"\n"
        "expect Probe@bus.numbers[1] 5\n"
        "set Probe@bus.numbers[1] 7\n"
        "expect Probe@bus.numbers[1] 7.00005\n"  // floats compare to 1e-4
        "expect Probe@bus.speed 2.50009\n"
        "expect-near Probe@bus.speed 2.6 0.11\n"
        "expect Probe@bus.other.name \"stop\"\n"
        "expect Probe@bus.other.Probe.label \"stop\"\n"
        "expect Probe@bus.buddy.label \"stop\"\n"
        "expect Probe@bus.buddy Probe@stop\n"
        "expect Probe@bus.other Probe@stop\n"  // a component stands for its object
        "expect Probe@bus.items[1].name \"sign\"\n"
        "expect Probe@bus.items[1].position (1,0,10)\n"
        "expect Probe@bus.tag \"Player\"\n"
        "expect Probe@bus.layer 8\n"
        "expect Probe@stop.counter Probe@off.counter\n"
        "set Probe@stop.speed Probe@bus.speed\n"
        "expect Probe@stop.speed 2.5\n"
        // Moving an object moves its children.
        "set Probe@bus.other.position (1,2,3)\n"
        "expect Probe@stop.position (1,2,3)\n"
        "expect Probe@bus.items[1].position (2,2,3)\n"
        "expect-near Probe@stop.position (1,2.03,3.03) 0.05\n"
        // Switching an object off switches its children off in the hierarchy only.
        "set Probe@bus.other.activeSelf false\n"
        "expect Probe@stop.active false\n"
        "expect Probe@bus.items[1].active false\n"
        "expect Probe@bus.items[1].activeSelf true\n"
        "set Probe@stop.activeSelf true\n"
        "expect Probe@bus.items[1].active true\n"
        "set Probe@stop.enabled false\n"
        "expect Probe@bus.buddy.enabled false\n"
        // References take components, objects (for component fields: their component) and null.
        "set Probe@bus.buddy Probe@off\n"
        "expect Probe@bus.buddy.name \"off\"\n"
        "set Probe@bus.buddy Probe@bus.items[0]\n"
        "expect Probe@bus.buddy.label \"stop\"\n"
        "set Probe@bus.other Probe@off\n"
        "expect Probe@bus.other.name \"off\"\n"
        "set Probe@bus.other null\n"
        "expect Probe@bus.other null\n"
        // UI elements.
        "expect Image.color (1,0.5,0,1)\n"
        "expect Image.color (1,0.5,0)\n"
        "set Image.color (0,0,1,0.5)\n"
        "expect Image@bar.color (0,0,1,0.5)\n"
        "expect-near Image.color (0,0,1,0.55) 0.06\n"
        "set Image.fillAmount 0.25\n"
        "expect Image.fillAmount 0.25\n"
        "expect Button@play.text \"Play\"\n"  // the object's one component with a text field
        "set Text.text \"Go\"\n"
        "expect Text@play.text \"Go\"\n"
        "expect Button@play.interactable true\n"
        "expect Time.timeScale 1\n");
}

TEST_F(ScriptRun, FailuresStopTheRunWithTheLineAndWhatWasFound) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Each row fails in a fresh run, but all share one data folder. No row may save money, or the
    // "wallet 0" line quoted near the end would change. Near misses sit just past the limits:
    // 2.5002 is 0.0002 away from 2.5 where 0.0001 is allowed, and (0,0.05,10.05) is about 0.071
    // away from (0,0,10) where 0.06 is allowed.
    const Case cases[] = {
        {"wait-frames 1\nexpect Probe@bus.counter 3",
         "script:2: expect Probe@bus.counter: expected 3, found 0"},
        {"expect Probe@bus.speed 2.5002", "script:1: expect Probe@bus.speed: expected 2.5002, found 2.5"},
        {"expect-near Probe@bus.speed 3 0.1",
         "script:1: expect-near Probe@bus.speed: expected 3 within 0.1, found 2.5"},
        // Each axis is within 0.06, the distance is not.
        {"expect-near Probe@bus.other.position (0,0.05,10.05) 0.06", "within 0.06, found (0, 0, 10)"},
        {"expect-near Probe@bus.label \"bus\" 1",
         "expect-near Probe@bus.label: expected a number, vector or colour, found \"bus\""},
        {"expect Probe@bus.other.position (0,0,10.001)", "expected (0, 0, 10.001), found (0, 0, 10)"},
        {"expect Probe@bus.other 5", "expected 5, found object \"stop\""},
        {"expect Probe@bus.numbers 5", "Probe@bus.numbers is an array of 3 entries; pick one with [i]"},
        {"expect Probe@bus.numbers[3] 5", "index 3 is out of range: Probe@bus.numbers has 3 entries"},
        {"expect Probe@bus.speed[0] 5", "Probe@bus.speed is not an array"},
        {"set Probe@bus.label 3", "script:1: set Probe@bus.label: Probe@bus.label takes a string, found 3"},
        {"set Probe@bus.counter 2.5", "takes a whole number, found 2.5"},
        {"set Probe@bus.buddy Probe@bus.items[1]", "takes a Probe, found object \"sign\""},
        {"set Probe@bus.other.name \"x\"", "Probe@bus.other.name cannot be set"},
        {"set Time.timeScale -1", "Time.timeScale takes a number from 0 to 100, found -1"},
        {"set Time.timeScale 1e9", "Time.timeScale takes a number from 0 to 100, found 1e+09"},
        {"expect Probe@bus.nothing 1", "Probe@bus has no field, property or component named nothing"},
        {"expect Probe@bus.buddy.buddy.label \"x\"", "Probe@bus.buddy.buddy is null"},
        {"expect Probe@bus.other.Lamp.on true", "object \"stop\" has no Lamp component"},
        {"expect Nope.x 1", "expect Nope.x: no component type named Nope"},
        {"expect Probe@bus.label bus", "no component type named bus (text goes in double quotes)"},
        {"expect Probe.label \"p\"",
         "expected one instance of Probe in the loaded scenes, found 3 (2 active), none picked; pick one "
         "with "
         "Probe@ObjectName"},
        {"press Probe.tick",
         "script:1: press Probe.tick: expected one instance of Probe in the loaded scenes, found 3"},
        {"press Probe@nobody.tick", "expected an instance of Probe on objects named \"nobody\", found none"},
        {"press Probe@bus.fly", "press Probe@bus.fly: Probe has no operation fly"},
        {"click Probe@bus", "object \"bus\" has no Button"},
        {"expect Time.speed 1", "Time has no member speed"},
        {"expect-count Nope 0", "expect-count Nope: no component type named Nope"},
        {"expect-count Probe 2", "expect-count Probe: expected 2 instances in the loaded scenes, found 3"},
        {"expect-log \"zzz\"", "expect-log: expected a log line containing \"zzz\", found none among 1 line"},
        {"expect-no-log \"wallet\"",
         "expect-no-log: expected no log line containing \"wallet\", found \"[0.00] wallet 0\""},
        {"expect-scene Garage", "expect-scene: expected scene \"Garage\", found \"Startup\""},
    };
    for (const Case& c : cases) {
        // Nothing after the failing line runs, not even the seconds after the script.
        HeadlessOptions options;
        // Without the failure the run would go on for two seconds and log "second 1", so the
        // absence of that line shows that it stopped.
        options.seconds = 2;
        // The added press would log "rolled" if the script went on past the failing line.
        RunResult r = run(std::string(c.script) + "\npress Dice.roll\n", options);
        EXPECT_EQ(r.code, kExitFailed) << c.script;
        EXPECT_TRUE(contains(r.err, c.message)) << c.script << "\n  gave: " << r.err;
        EXPECT_FALSE(contains(r.out, "rolled")) << c.script;
        EXPECT_FALSE(contains(r.out, "second 1")) << c.script;
    }
}

// A base type counts its derived components, which is how UiElement finds a Text and an Image.
// Switching the bus off leaves the Probe count at 3, so expect-count is no test of whether objects
// are active.
TEST_F(ScriptRun, ExpectCountCountsInstancesInLoadedScenesActiveOrNot) {
    run_ok(
        "expect-count Probe 3\n"
        "expect-count Lamp 2\n"
        "expect-count UiElement 2\n"  // a Text and an Image
        "expect-count Greeter 0\n"
        "set Probe@bus.activeSelf false\n"
        "expect-count Probe 3\n");
}

TEST_F(ScriptRun, SaveCommandsWriteAndReadTheStoreAcrossRuns) {
    run_ok(
        "save-int money 5\n"
        "save-string plaka \"34 ABC\"\n"
        "expect-save-int money 5\n"
        "expect-save-string plaka \"34 ABC\"\n");
    // A second run on the same folder, with no save commands: the values must come from disk, and
    // the wallet must already see 5 when it wakes.
    run_ok("expect-save-int money 5\nexpect-save-string plaka \"34 ABC\"\nexpect Wallet.money 5\n");

    struct Case {
        const char* script;
        const char* message;
    };
    // Stored types are not converted, so the integer 5 does not match the string "5". Keys are
    // case-sensitive: "Money" is a different key from "money" and is reported as missing, not as
    // 0.
    const Case cases[] = {
        {"expect-save-int money 6", "script:1: expect-save-int money: expected 6, found the integer 5"},
        {"expect-save-int plaka 1", "expected 1, found the string \"34 ABC\""},
        {"expect-save-string money \"5\"", "expected \"5\", found the integer 5"},
        {"expect-save-int Money 5", "expect-save-int Money: expected 5, found nothing (no such key)"},
    };
    for (const Case& c : cases) {
        RunResult r = run(c.script);
        EXPECT_EQ(r.code, kExitFailed) << c.script;
        EXPECT_TRUE(contains(r.err, c.message)) << c.script << "\n  gave: " << r.err;
    }
}

// The press only asks for the load, so the scene is still Startup in the very next command. At 60
// frames a second the greeter's stamp of 0.03 is the second frame (2/60 s), well within the 0.1 s
// the script waits.
TEST_F(ScriptRun, LogAndSceneExpectationsFollowTheRun) {
    RunResult r = run_ok(
        "expect-scene Startup\n"
        "expect-log \"wallet 0\"\n"
        "expect-no-log \"loading\"\n"
        "press Switcher.go\n"
        "expect-scene Startup\n"  // the load takes frames
        "wait 0.1\n"
        "expect-scene Yard\n"
        "expect-log \"loading Yard\"\n"
        "expect-log \"yard awake\"\n"
        "expect-count Probe 1\n");
    EXPECT_TRUE(contains(r.out, "[0.00] wallet 0\n[0.00] loading Yard\n[0.03] yard awake\n")) << r.out;
}

// The seeds are fixed, so the inequality is a steady result and not a matter of luck. Whole
// outputs are compared, which covers the time stamps and the order of lines as well as the numbers
// drawn.
TEST_F(ScriptRun, SameSeedSameOutput) {
    const char* script = "press Dice.roll\nwait 0.5\npress Dice.roll\npress Dice.roll\n";
    HeadlessOptions seven;
    seven.seed = 7;
    HeadlessOptions eight;
    eight.seed = 8;
    RunResult a = run_ok(script, seven);
    RunResult b = run_ok(script, seven);
    RunResult c = run_ok(script, eight);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
    EXPECT_TRUE(contains(a.out, "[0.50] rolled ")) << a.out;
}

TEST_F(ScriptRun, SecondsRunOnAfterTheScript) {
    struct Case {
        std::optional<std::string> script;
        std::optional<double> seconds;
        const char* last;     // the last whole second logged
        const char* not_yet;  // the next, never reached
    };
    // With neither a script nor seconds the run lasts 10 s. A script alone ends the run at its
    // last command, and seconds given with a script are added after it: 1 + 2 = 3. The 0.5 s run
    // ends before the first whole second, so it has no last line to look for.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "[10.00] second 10\n", "second 11"},
        {std::nullopt, 0.5, nullptr, "second 1"},
        {"wait 1", std::nullopt, "[1.00] second 1\n", "second 2"},
        {"wait 1", 2.0, "[3.00] second 3\n", "second 4"},
    };
    for (const Case& c : cases) {
        // Calls run_headless directly because the fixture's run() always sets a script, and two
        // rows need there to be none at all.
        HeadlessOptions options;
        options.data_dir = m_dir.string();
        options.seconds = c.seconds;
        options.script_source = c.script;
        std::ostringstream out, err;
        EXPECT_EQ(run_headless(options, register_test_scenes, out, err), kExitOk);
        if (c.last) {
            EXPECT_TRUE(contains(out.str(), c.last)) << out.str();
        }
        EXPECT_FALSE(contains(out.str(), c.not_yet)) << out.str();
    }
}

TEST(ScriptFile, ReadUpToItsBound) {
    // A script of exactly the bound is read whole; one byte more is refused, not read on.
    const fs::path path = fs::temp_directory_path() / ("citybus-script-size-" + std::to_string(::getpid()));
    // A leading # and spaces up to the bound make the text exactly kMaxScriptBytes long. Only its
    // size matters, as nothing parses it.
    std::string text(kMaxScriptBytes, ' ');
    text.front() = '#';
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is read. Binary mode keeps the size exact.
    std::ofstream(path, std::ios::binary) << text;
    std::string error;
    auto read = read_script_file(path.string(), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->size(), kMaxScriptBytes);
    // Appends a single byte, which takes the file to one over the bound.
    std::ofstream(path, std::ios::binary | std::ios::app) << ' ';
    EXPECT_FALSE(read_script_file(path.string(), error));
    EXPECT_EQ(error, "citybus: the script " + path.string() + " is larger than 4 MiB");
    fs::remove(path);
    // With the file gone the reader must give a different message, so "too large" and "cannot be
    // read" stay distinguishable to the user.
    EXPECT_FALSE(read_script_file(path.string(), error));
    EXPECT_EQ(error, "citybus: cannot read the script " + path.string());
}

TEST_F(ScriptRun, SceneOptionAndMissingScenes) {
    HeadlessOptions yard;
    yard.scene = "Yard";
    RunResult r = run_ok("expect-scene Yard\nexpect-log \"yard awake\"\n", yard);
    // The wallet logs whenever the depot is built, so its absence shows that --scene replaced the
    // startup scene rather than loading after it.
    EXPECT_FALSE(contains(r.out, "wallet"));

    HeadlessOptions nowhere;
    nowhere.scene = "Nowhere";
    r = run("wait 1", nowhere);
    // A scene asked for by name must exist, so this is a usage error. The missing default scene
    // further down is merely logged, and that run ends with kExitOk.
    EXPECT_EQ(r.code, kExitBadUsage);
    EXPECT_TRUE(contains(r.err, "--scene Nowhere: no scene of that name")) << r.err;

    // A build with no startup scene runs on in an empty world and says so.
    auto only_yard = [](SceneManager& s) { s.register_scene("Yard", []() -> BuildSteps { co_return; }); };
    // The empty options leave the scene unset, so the run looks for Startup, which this
    // registration does not provide.
    r = run("wait 0.1\nexpect-count Probe 0\n", {}, only_yard);
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(contains(r.out, "[0.00] Scene 'Startup' couldn't be loaded: no scene of that name\n"))
        << r.out;
}

TEST_F(ScriptRun, SyntaxErrorRunsNothing) {
    RunResult r = run("save-int money 5\nwait x\n");
    EXPECT_EQ(r.code, kExitBadUsage);
    EXPECT_TRUE(contains(r.err, "script:2: wait S: a number of at least 0 is expected, found x")) << r.err;
    EXPECT_EQ(r.out, "");
    r = run("expect-save-int money 5\n");
    // The follow-up run on the same folder finds no money key, which proves that the first script
    // wrote nothing.
    EXPECT_TRUE(contains(r.err, "nothing (no such key)")) << r.err;
}

TEST_F(ScriptRun, ScrambledScriptsNeverCrash) {
    // Commands put together from real pieces in random order: every run must end with one of the
    // three exit codes, and a failing one with its "script:LINE:" message.
    const char* commands[] = {"press", "click", "set", "expect", "expect-near", "wait-frames 1\nset"};
    const char* selectors[] = {"Probe", "Probe@bus", "Probe@off", "Button@play",
                               "Image", "Time",      "Lamp",      "Nope"};
    const char* steps[] = {".buddy", ".other", ".items",     "[1]",         "[7]",
                           ".label", ".tick",  ".position",  ".activeSelf", ".enabled",
                           ".Probe", ".name",  ".timeScale", ".color",      ".numbers"};
    const char* values[] = {"null",
                            "true",
                            "3",
                            "-2.5",
                            "(1,2,3)",
                            "(0,0,1,1)",
                            "\"x\"",
                            "Probe@bus.speed",
                            "Probe@bus.items[0]",
                            "Probe@stop",
                            "Time.time"};
    // A fixed seed gives the same 200 scripts each time, so a failure can be repeated. Adding or
    // reordering pieces changes the scripts that are drawn.
    Random random(11);
    int outcomes[3] = {0, 0, 0};
    for (int run_no = 0; run_no < 200; ++run_no) {
        std::string script;
        // The upper bound of range is exclusive, as its use with array sizes below needs: this
        // gives 1 to 5 rounds, and the step loop adds 0 to 3 steps.
        for (int line = random.range(1, 6); line > 0; --line) {
            std::string cmd = commands[random.range(0, int(std::size(commands)))];
            std::string path = selectors[random.range(0, int(std::size(selectors)))];
            for (int k = random.range(0, 4); k > 0; --k)
                path += steps[random.range(0, int(std::size(steps)))];
            script += cmd + " " + path;
            // press and click take a path alone; the other commands also need a value, and
            // expect-near a tolerance after it. Without them nearly every script would stop in the
            // parser and test little else.
            if (cmd != "press" && cmd != "click")
                script += std::string(" ") + values[random.range(0, int(std::size(values)))];
            if (cmd == "expect-near") script += " 0.5";
            script += "\n";
        }
        HeadlessOptions options;
        // No extra time after the script, which keeps 200 runs short.
        options.seconds = 0;
        RunResult r = run(script, options);
        // Must be an ASSERT: the exit code is the index into outcomes on the next line, so any
        // other code has to end the test first.
        ASSERT_TRUE(r.code == kExitOk || r.code == kExitFailed || r.code == kExitBadUsage) << script;
        ++outcomes[r.code];
        if (r.code != kExitOk) {
            EXPECT_EQ(r.err.rfind("script:", 0), 0u) << script << "\n  gave: " << r.err;
        }
    }
    // The pieces reach past the parser into the running game.
    EXPECT_GT(outcomes[kExitFailed], 50);
}

// A run that ends while the disk refuses its writes has lost progress, and says so.
TEST_F(ScriptRun, ARunThatEndsWithUnsavedValuesFails) {
    {
        // Makes a working save file before the disk goes bad, so that the failure is in writing a
        // value and not in opening the store. The block closes this store before the run opens the
        // same file.
        SaveStore store;
        ASSERT_TRUE(store.open((m_dir / "save.db").string()));
        store.set_int("money", 7);
    }
    FaultyDisk disk;
    // SQLITE_FULL is the SQLite code whose text, "database or disk is full", the expected messages
    // below quote.
    disk.fail_writes(SQLITE_FULL);
    // The expect in the script passes although nothing reached the disk: the unwritten value is
    // kept in memory and reads return it. The script itself therefore succeeds, and the lost value
    // alone decides the exit code.
    RunResult r = run("save-int money 9\nwait 0.5\nexpect-save-int money 9\n");
    EXPECT_EQ(r.code, kExitNotSaved) << r.err;
    EXPECT_EQ(r.err, "citybus: 1 value was not saved: writing to " + (m_dir / "save.db").string() +
                         " fails (database or disk is full)\n");
    // The log reports the failed write while the game is still going; the error stream reports at
    // the end what stayed unsaved.
    EXPECT_TRUE(contains(r.out, "SaveStore: write failed: database or disk is full; 1 value is kept")) << r.out;

    // A failed expectation keeps its own exit code, and still says what was lost.
    r = run("save-int money 9\nexpect-save-int money 8\n");
    // The script's failure takes precedence over kExitNotSaved when both happen in one run.
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_TRUE(contains(r.err, "citybus: 1 value was not saved: ")) << r.err;

    // Once the disk takes writes again, the same run ends well and the value is there.
    disk.heal();
    r = run("save-int money 9\n");
    EXPECT_EQ(r.code, kExitOk) << r.err;
    // Reads the file back through a separate store after the run has ended, so 9 here comes from
    // disk and not from the run's memory.
    SaveStore store;
    ASSERT_TRUE(store.open((m_dir / "save.db").string()));
    EXPECT_EQ(store.get_int("money"), 9);
}

}  // namespace
}  // namespace citybus::testing
