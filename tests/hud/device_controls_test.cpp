/*
 * Drives the device bindings end to end: a test feeds keys, pad buttons or axes into the engine's
 * input, runs a frame, and reads what the bound buttons did. Panel builds a small driving canvas
 * in which each button also reports to one shared PanelProbe, so its counters show whether the
 * button's own actions ran and how often. Input changes take effect on the next frame, so the
 * tests step a frame before checking. The last test needs no engine: it parses the README's
 * controls table and compares it with the bindings in the code.
 */
#include "hud/device_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/kits/vehicle/vehicle_kit_settings.h"
#include "scenes/ui_kit.h"

namespace citybus {
namespace {

// Counts what a button's press, release and click ran.
class PanelProbe : public Behaviour<PanelProbe> {
public:
    // Nothing resets these, so the expected numbers in a test are running totals over all buttons
    // that share the probe.
    int downs = 0, ups = 0, clicks = 0;
    // Buttons name their actions by string, so a method has to be registered here before a binding
    // such as "down" can reach it.
    static void describe(Describe<PanelProbe>& d) {
        d.op("down", &PanelProbe::down).op("up", &PanelProbe::up).op("click", &PanelProbe::click);
    }
    void down() { ++downs; }
    void up() { ++ups; }
    void click() { ++clicks; }
};
CITYBUS_COMPONENT(PanelProbe);

// A driving panel in small: pedal and steering buttons bound to their controls as the scene binds
// them (plus a probe on each), click buttons for the engine, pause and resume, the map and its close.
class Panel : public ::testing::Test {
protected:
    Panel() {
        engine.create_object("EventSystem").add_component<EventSystem>();
        SceneObject& drive = ui::canvas("drive");
        controls = &drive.add_component<MobileControls>();
        probe = &drive.add_component<PanelProbe>();
        // The pedal component sits on the canvas while its button goes under the given parent.
        // Both press and release run two actions, the pedal's and the probe's; a pedal that is
        // held while the count stays put was therefore not pressed through its button.
        auto held = [&](const char* kind, Ref<Button>& field, SceneObject& parent) -> PedalInput& {
            auto& p = drive.add_component<PedalInput>();
            p.kind = kind;
            Button& b = ui::button(parent, kind, "", "c", 0, 0, 10, 10);
            b.onDown = {{Ref<Component>(p), "pointerDown"}, {Ref<Component>(*probe), "down"}};
            b.onUp = {{Ref<Component>(p), "pointerUp"}, {Ref<Component>(*probe), "up"}};
            field = b;
            return p;
        };
        // The steering buttons get a parent of their own, so the controls can show or hide them by
        // mode without touching the pedals.
        SceneObject& steer = ui::rect(drive, "SteerButtons", "c", 0, 0, 100, 100);
        controls->buttonsGroup = steer;
        gas = &held("gas", d().gasbutton, drive);
        brake = &held("brake", d().brakebutton, drive);
        left = &held("left", d().leftbutton, steer);
        held("right", d().rightbutton, steer);
        controls->gasButton = *gas;
        d().mobil = *controls;
        auto click = [&](const char* name, Ref<Button>& field) -> Button& {
            Button& b = ui::button(drive, name, name, "c", 0, 0, 10, 10);
            b.bind(*probe, "click");
            field = b;
            return b;
        };
        click("engine", d().enginebutton);
        click("pause", d().pausebutton);
        // Pause and resume share a key, as do the map and its close, so one of each pair starts
        // hidden.
        click("resume", d().resumebutton).object().set_active(false);
        click("map", d().mapbutton);
        click("mapclose", d().mapclosebutton).object().set_active(false);
        for (int k = 0; k < 5; ++k) {
            // The empty slot comes first because click stores the button through a reference to
            // it. That reference is used only during the call, so later growth of the list does no
            // harm.
            d().jobbuttons.emplace_back();
            click("job", d().jobbuttons.back()).object().set_active(false);
        }
    }
    // These settings live outside the engine, so they are put back to their defaults for whichever
    // test runs next.
    ~Panel() override { vehicle_kit_settings() = VehicleKitSettings{}; }
    // Created on first use, which is the first held call in the constructor; later calls return
    // the same component.
    DeviceControls& d() {
        if (!m_d) m_d = &engine.create_object("DeviceControls").add_component<DeviceControls>();
        return *m_d;
    }
    void frame() { engine.frame(1.0 / 60); }

    Engine engine;
    MobileControls* controls = nullptr;
    PanelProbe* probe = nullptr;
    PedalInput *gas = nullptr, *brake = nullptr, *left = nullptr;

private:
    DeviceControls* m_d = nullptr;
};

TEST_F(Panel, AHeldKeyHoldsThePedalThroughItsButtonsPressAndRelease) {
    Input& in = input();
    in.key_down(Key::W);
    frame();
    EXPECT_TRUE(gas->pressed);
    EXPECT_EQ(probe->downs, 1) << "the button's whole press runs, as for a finger";
    frame();
    EXPECT_EQ(probe->downs, 1) << "once per hold";
    // Up goes down before W is let go and no frame runs in between, so no frame sees the pedal
    // without a key.
    in.key_down(Key::Up);  // the second key of the same pedal
    in.key_up(Key::W);
    frame();
    EXPECT_TRUE(gas->pressed);
    in.key_up(Key::Up);
    frame();
    EXPECT_FALSE(gas->pressed);
    EXPECT_EQ(probe->ups, 1);

    // A pedal whose button is hidden cannot be held, by a key as by a finger.
    d().gasbutton->object().set_active(false);
    in.key_down(Key::W);
    frame();
    EXPECT_FALSE(gas->pressed);
    // Shown again while the key is still down, the pedal goes down.
    d().gasbutton->object().set_active(true);
    frame();
    EXPECT_TRUE(gas->pressed);
    in.key_up(Key::W);
    frame();

    // Switched off, the bindings let go of what they hold.
    in.key_down(Key::S);
    frame();
    EXPECT_TRUE(brake->pressed);
    // The release is checked with no frame after it: disabling must let go at once, even though S
    // is still down.
    d().set_enabled(false);
    EXPECT_FALSE(brake->pressed);
}

TEST_F(Panel, TriggersPushThePedalAsFarAsTheyArePulledAndHoldItPastTheThreshold) {
    struct Case {
        float pull;
        bool pressed;
        float amount;
    };
    // The rows run in order on one panel. A pull of exactly kPressed does not hold the pedal; only
    // more does. A released pedal keeps amount 1, yet the throttle reads 0 because the pedal is
    // not pressed.
    const Case cases[] = {{DeviceControls::kPressed, false, 1},
                          {DeviceControls::kPressed + 0.01f, true, DeviceControls::kPressed + 0.01f},
                          {0.5f, true, 0.5f},
                          {1, true, 1},
                          {0, false, 1}};
    for (const Case& c : cases) {
        input().set_axis("Throttle", c.pull);
        frame();
        EXPECT_EQ(gas->pressed, c.pressed) << c.pull;
        EXPECT_FLOAT_EQ(gas->amount, c.amount) << c.pull;
        EXPECT_FLOAT_EQ(controls->read(input()).throttle, c.pressed ? c.amount : 0) << c.pull;
    }
    // A key on the same pedal pushes it all the way.
    input().set_axis("Throttle", 0.3f);
    input().key_down(Key::W);
    frame();
    EXPECT_FLOAT_EQ(gas->amount, 1);
    // The trigger still stands at 0.3, so letting go of the key drops the amount from 1 to 0.3
    // instead of releasing the pedal.
    input().key_up(Key::W);
    frame();
    EXPECT_FLOAT_EQ(gas->amount, 0.3f);
}

TEST_F(Panel, PressedKeysAndPadButtonsClickOnceAndPairsTakeTurns) {
    Input& in = input();
    in.key_down(Key::E);
    frame();
    frame();
    EXPECT_EQ(probe->clicks, 1) << "a held key clicks once";
    in.key_up(Key::E);
    in.pad_down(PadButton::X);
    in.pad_up(PadButton::X);  // down and up within one frame still clicks
    frame();
    EXPECT_EQ(probe->clicks, 2);

    // Pause and resume, the map and its close: whichever of the two is shown.
    d().pausebutton->bind(*probe, "down");  // stands for the panel swap the scene binds
    // Pause now runs two actions, its click and the added "down", so this press takes clicks from
    // 2 to 3 and downs to 1.
    in.key_down(Key::Escape);
    frame();
    EXPECT_EQ(probe->downs, 1);
    d().pausebutton->object().set_active(false);
    d().resumebutton->object().set_active(true);
    in.key_up(Key::Escape);
    // Release and press fall within one frame and still count as a new press, which now goes to
    // the resume button.
    in.key_down(Key::Escape);
    frame();
    EXPECT_EQ(probe->clicks, 4) << "pause, then resume";
    in.key_up(Key::Escape);
    d().resumebutton->object().set_active(false);

    // The board's keys take its jobs while it shows; its pad buttons are the driving ones.
    d().jobbuttons[2]->bind(*probe, "up");
    in.key_down(Key::Num3);
    frame();
    EXPECT_EQ(probe->ups, 0) << "the board is hidden";
    in.key_up(Key::Num3);
    d().jobbuttons[2]->object().set_active(true);
    // X reaches two visible buttons in the same frame: the third job, which adds one to ups and
    // takes clicks to 5, and the engine, which takes them to 6.
    in.pad_down(PadButton::X);
    frame();
    EXPECT_EQ(probe->ups, 1);
    EXPECT_EQ(probe->clicks, 6) << "the engine button took X as well";
    in.pad_up(PadButton::X);

    // A click the UI does not take does nothing.
    for (EventSystem* e : engine.find_all<EventSystem>()) e->object().set_active(false);
    in.pad_down(PadButton::Back);
    frame();
    EXPECT_EQ(probe->clicks, 6);
}

TEST_F(Panel, InTheGarageTheArrowsMoveTheLevelListAndEnterPlaysTheLevelInView) {
    SceneObject& list = ui::canvas("levels");
    Scrollbar& bar = ui::rect(list, "LevelScroll", "b", 0, 0, 100, 10).add_component<Scrollbar>();
    d().levelscroll = bar;
    std::vector<PanelProbe*> cards;
    for (int k = 0; k < 3; ++k) {
        Button& b = ui::button(list, "Level" + std::to_string(k + 1), "", "c", 0, 0, 10, 10);
        cards.push_back(&b.object().add_component<PanelProbe>());
        b.bind(*cards.back(), "click");
        d().levelbuttons.emplace_back(b);
    }
    Input& in = input();
    auto tap = [&](Key k) {
        // Down and up before the frame make one complete press, so each tap moves the list a
        // single step.
        in.key_down(k);
        in.key_up(k);
        frame();
    };
    // Three cards sit at 0, 0.5 and 1 on the bar, one step being 1 / (3 - 1). Two steps right
    // reach 1, the third stays there, and A goes back to 0.5, which is cards[1].
    tap(Key::Right);
    EXPECT_FLOAT_EQ(bar.value, 0.5f);
    tap(Key::Right);
    tap(Key::Right);
    EXPECT_FLOAT_EQ(bar.value, 1) << "the list ends at its last card";
    tap(Key::A);
    tap(Key::Enter);
    EXPECT_EQ(cards[1]->clicks, 1);
    EXPECT_EQ(cards[0]->clicks + cards[2]->clicks, 0);
}

TEST_F(Panel, SteeringKeysHoldTheSteeringInEveryMode) {
    for (int mode : {0, 1, 2}) {
        controls->SetMobileController(mode);
        input().set_axis("Steer", -0.6f);
        frame();
        EXPECT_TRUE(left->pressed) << mode;
        EXPECT_FLOAT_EQ(controls->read(input()).steer, -0.6f) << mode;
        // The axis returns to zero so that each mode starts with the steering released. The
        // probe's count carries over: mode 0 makes it 1, and modes 1 and 2 must hold the steering
        // without adding to it.
        input().set_axis("Steer", 0);
        frame();
        EXPECT_FALSE(left->pressed) << mode;
        EXPECT_EQ(probe->downs, 1) << "only mode 0 shows the buttons that run the press";
    }
}

// The README's controls table is this table.
TEST(ControlBindings, TheReadmeListsEveryBindingAsTheGameHasIt) {
    std::ifstream in(std::string(CITYBUS_TESTS_DIR) + "/../README.md");
    ASSERT_TRUE(in);
    std::string line;
    bool inside = false;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) {
        // Each heading decides afresh, so the next one after "### Controls" ends the table.
        if (line.rfind("#", 0) == 0) inside = line == "### Controls";
        if (!inside || line.rfind("|", 0) != 0) continue;
        std::vector<std::string> cells;
        // Dropping the leading pipe avoids an empty first cell, and the closing pipe adds none: "|
        // a | b | c |" gives exactly three cells.
        std::stringstream s(line.substr(1));
        std::string cell;
        while (std::getline(s, cell, '|')) {
            const auto a = cell.find_first_not_of(' ');
            const auto b = cell.find_last_not_of(' ');
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        // The header and the dashed rule are skipped. A row without exactly three cells is dropped
        // too, and then shows up as a wrong row count below.
        if (cells.size() == 3 && cells[0] != "control" && cells[0].find("---") == std::string::npos)
            rows.push_back(cells);
    }
    const auto& table = control_bindings();
    // This has to stop the test on a mismatch, because the loop indexes rows by the table's size.
    ASSERT_EQ(rows.size(), table.size()) << "rows in the README's controls table";
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(rows[i][0], table[i].what) << "row " << i + 1;
        EXPECT_EQ(rows[i][1], key_text(table[i])) << table[i].what;
        EXPECT_EQ(rows[i][2], pad_text(table[i])) << table[i].what;
    }
    // No key works two controls that show at once.
    std::vector<std::pair<std::string, Key>> seen;
    for (const ControlBinding& b : table)
        for (Key k : b.keys) {
            // Place and key are compared together, so a key may serve again in a different place
            // but not twice in the same one.
            const std::pair<std::string, Key> at{b.place, k};
            EXPECT_EQ(std::count(seen.begin(), seen.end(), at), 0) << Input::key_name(k) << " on " << b.place;
            seen.push_back(at);
        }
}

}  // namespace
}  // namespace citybus
