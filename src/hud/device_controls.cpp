/*
 * Turns key and gamepad input into presses of on-screen controls, driven by one table. Each frame
 * Update works out how strongly the devices hold each row. Rows marked held go through press and
 * release, which run a button's onDown and onUp or work the pedal directly; the other rows go to
 * click once per press. The buttons method turns a control's name into candidates, and the first
 * that takes the input wins. m_held has one record per table row, in table order, so a hold begun
 * in one frame is ended by its own release later.
 */
#include "hud/device_controls.h"

#include <algorithm>
#include <cmath>

namespace citybus {

CITYBUS_COMPONENT(DeviceControls);

const std::vector<ControlBinding>& control_bindings() {
    using K = Key;
    using P = PadButton;
    // The control text is the key that buttons, click and press compare, so a renamed or added row
    // needs a matching case there. Without one, buttons returns an empty list and the row does
    // nothing.
    static const std::vector<ControlBinding> table = {
        {"gas", "Gas pedal", {K::W, K::Up}, {}, "Throttle", 1, true},
        {"brake", "Brake pedal (from a standstill: reverse)", {K::S, K::Down}, {}, "Brake", 1, true},
        {"left", "Steer left", {K::A, K::Left}, {P::DpadLeft}, "Steer", -1, true},
        {"right", "Steer right", {K::D, K::Right}, {P::DpadRight}, "Steer", 1, true},
        {"handbrake", "Parking brake", {K::Space}, {P::A}, "", 1, true},
        {"engine", "Engine key", {K::E}, {P::X}},
        {"cruise", "Cruise control", {K::Q}, {P::LeftShoulder}},
        {"horn", "Horn", {K::H}, {P::B}, "", 1, true},
        {"lights", "Headlights", {K::L}, {P::RightShoulder}},
        {"camera", "Camera view", {K::C}, {P::Y}},
        {"radio", "Radio", {K::R}, {P::DpadUp}},
        {"map", "Big map (open and close)", {K::M}, {P::Back}},
        {"pause", "Pause and resume (closes the big map and the job board)", {K::Escape}, {P::Start}},
        // The job board and the result panel show while the driving panel is hidden, so their keys
        // and pad buttons may be the driving ones.
        {"job1", "Take job 1 (job board)", {K::Num1}, {P::A}, "", 1, false, "board"},
        {"job2", "Take job 2 (job board)", {K::Num2}, {P::B}, "", 1, false, "board"},
        {"job3", "Take job 3 (job board)", {K::Num3}, {P::X}, "", 1, false, "board"},
        {"job4", "Take job 4 (job board)", {K::Num4}, {P::Y}, "", 1, false, "board"},
        {"job5", "Take job 5 (job board)", {K::Num5}, {P::RightShoulder}, "", 1, false, "board"},
        {"next", "Next job (result panel)", {K::Enter}, {P::A}, "", 1, false, "result"},
        {"play", "Play the level in view (garage)", {K::Enter}, {P::A, P::Start}, "", 1, false, "garage"},
        {"levelprev", "Previous level (garage)", {K::Left, K::A}, {P::DpadLeft}, "", 1, false, "garage"},
        {"levelnext", "Next level (garage)", {K::Right, K::D}, {P::DpadRight}, "", 1, false, "garage"},
    };
    return table;
}

namespace {

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

}  // namespace

std::string key_text(const ControlBinding& b) {
    std::vector<std::string> parts;
    for (Key k : b.keys) parts.emplace_back(Input::key_name(k));
    return joined(parts);
}

std::string pad_text(const ControlBinding& b) {
    std::vector<std::string> parts;
    const std::string_view axis = b.axis;
    if (axis == "Throttle") parts.emplace_back("RightTrigger");
    if (axis == "Brake") parts.emplace_back("LeftTrigger");
    // Both steering rows share one axis, so the sign alone tells left from right.
    if (axis == "Steer") parts.emplace_back(b.axis_sign < 0 ? "LeftStick left" : "LeftStick right");
    for (PadButton p : b.pad) parts.emplace_back(Input::pad_name(p));
    return joined(parts);
}

void DeviceControls::describe(Describe<DeviceControls>& d) {
    d.field("mobil", &DeviceControls::mobil)
        .field("gasbutton", &DeviceControls::gasbutton)
        .field("brakebutton", &DeviceControls::brakebutton)
        .field("leftbutton", &DeviceControls::leftbutton)
        .field("rightbutton", &DeviceControls::rightbutton)
        .field("handbrakebutton", &DeviceControls::handbrakebutton)
        .field("enginebutton", &DeviceControls::enginebutton)
        .field("cruisebutton", &DeviceControls::cruisebutton)
        .field("hornbutton", &DeviceControls::hornbutton)
        .field("lightsbutton", &DeviceControls::lightsbutton)
        .field("camerabutton", &DeviceControls::camerabutton)
        .field("radiobutton", &DeviceControls::radiobutton)
        .field("mapbutton", &DeviceControls::mapbutton)
        .field("mapclosebutton", &DeviceControls::mapclosebutton)
        .field("pausebutton", &DeviceControls::pausebutton)
        .field("resumebutton", &DeviceControls::resumebutton)
        .field("jobbuttons", &DeviceControls::jobbuttons)
        .field("boardclosebutton", &DeviceControls::boardclosebutton)
        .field("nextbutton", &DeviceControls::nextbutton)
        .field("levelbuttons", &DeviceControls::levelbuttons)
        .field("levelscroll", &DeviceControls::levelscroll);
}

// Candidates are listed in the order they are tried. Empty references are dropped at the end, so
// callers get no null pointers, but the list itself may be empty.
std::vector<Button*> DeviceControls::buttons(std::string_view c) const {
    std::vector<const Ref<Button>*> refs;
    if (c == "gas") refs = {&gasbutton};
    if (c == "brake") refs = {&brakebutton};
    if (c == "left") refs = {&leftbutton};
    if (c == "right") refs = {&rightbutton};
    if (c == "handbrake") refs = {&handbrakebutton};
    if (c == "engine") refs = {&enginebutton};
    if (c == "cruise") refs = {&cruisebutton};
    if (c == "horn") refs = {&hornbutton};
    if (c == "lights") refs = {&lightsbutton};
    if (c == "camera") refs = {&camerabutton};
    if (c == "radio") refs = {&radiobutton};
    if (c == "map") refs = {&mapbutton, &mapclosebutton};
    // Escape backs out of the big map and the board too: their close buttons stand where nothing
    // else can be pressed.
    if (c == "pause") refs = {&pausebutton, &resumebutton, &mapclosebutton, &boardclosebutton};
    if (c == "next") refs = {&nextbutton};
    if (c == "play") {
        const int k = level_in_view();
        // The index is within levelbuttons, because level_in_view clamps it to that list's size.
        if (k >= 0) refs = {&levelbuttons[static_cast<size_t>(k)]};
    }
    // The length is tested first so that c[3] exists. For job3, '3' - '1' gives index 2, the third
    // button.
    if (c.size() == 4 && c.substr(0, 3) == "job" && c[3] >= '1' && c[3] <= '5') {
        const size_t k = static_cast<size_t>(c[3] - '1');
        if (k < jobbuttons.size()) refs = {&jobbuttons[k]};
    }
    std::vector<Button*> out;
    for (const Ref<Button>* r : refs)
        if (Button* b = r->get()) out.push_back(b);
    return out;
}

// The card the swipe list shows in the middle, as the list itself picks it; -1 with no list.
int DeviceControls::level_in_view() const {
    const Scrollbar* bar = levelscroll.get();
    const int n = static_cast<int>(levelbuttons.size());
    if (!bar || n == 0) return -1;
    // With 20 cards and the bar at 0.5, 9.5 rounds to 10, the eleventh card. The clamp keeps the
    // index valid if the bar's value lies outside 0 to 1.
    return std::clamp(static_cast<int>(std::lround(bar->value * static_cast<float>(n - 1))), 0, n - 1);
}

void DeviceControls::click(const ControlBinding& b) {
    const std::string_view c = b.control;
    if (c == "levelprev" || c == "levelnext") {
        // The list moves one card, as a finger's swipe would.
        Scrollbar* bar = levelscroll.get();
        const size_t n = levelbuttons.size();
        // No button is involved here, so the checks a button's click would make are done on the
        // bar. Requiring two cards also keeps the division below from being by zero.
        if (!bar || n < 2 || !bar->live() || !bar->interactable || !EventSystem::input_enabled()) return;
        const float step = 1.0f / static_cast<float>(n - 1);
        // With 5 cards a step is 0.25. At either end the clamp holds the bar still; the list does
        // not wrap round.
        bar->set_value(std::clamp(bar->value + (c == "levelprev" ? -step : step), 0.0f, 1.0f));
        return;
    }
    // Stops at the first button that takes the click. Going on could let one press work both
    // buttons of a pair, such as pause and then resume.
    for (Button* button : buttons(c))
        if (button->click()) return;
}

PedalInput* DeviceControls::pedal(std::string_view control) const {
    MobileControls* m = mobil.get();
    if (!m) return nullptr;
    // A string_view need not end in a null character, so it is copied before c_str is passed on.
    const std::string kind(control);
    return m->pedal(kind.c_str());
}

// Starts a hold and records in h what was pressed. If nothing takes the press, h.down stays false,
// which is what makes Update call this again while the input lasts.
void DeviceControls::press(const ControlBinding& b, Held& h) {
    std::vector<Button*> list = buttons(b.control);
    for (Button* button : list) {
        if (!button->accepts_input()) continue;
        h.down = true;
        // Remembered so that release runs onUp on this same button, even if buttons would offer
        // another by then.
        h.button = *button;
        run_bindings(button->onDown);
        return;
    }
    // Steering in the tilt and wheel modes: the left and right buttons are hidden, the controls stay.
    const std::string_view c = b.control;
    if (c != "left" && c != "right") return;
    if (!list.empty() && list.front()->live()) return;  // shown but not taking input: as for a finger
    if (PedalInput* p = pedal(c); p && p->live()) {
        h.down = true;
        // Only this path fills h.direct, so release sends pointerUp only to a pedal that was
        // pressed here without a button.
        h.direct = *p;
        p->pointerDown();
    }
}

void DeviceControls::release(Held& h) {
    if (Button* b = h.button.get()) run_bindings(b->onUp);  // owed wherever the button went
    if (PedalInput* p = h.direct.get()) p->pointerUp();
    // Clears the press but carries was_on over, since that describes the device and not the
    // control.
    h = Held{false, h.was_on, {}, {}};
}

void DeviceControls::Update() {
    const auto& table = control_bindings();
    // Creates the records on the first frame. The table never changes size, so later calls leave
    // running holds alone.
    m_held.resize(table.size());
    const Input& in = input();
    for (size_t i = 0; i < table.size(); ++i) {
        const ControlBinding& b = table[i];
        Held& h = m_held[i];
        // Strength of the hold: 0 is off, a key or pad button gives 1, and an axis gives its own
        // pull. The strongest device wins.
        float level = 0;
        bool tapped = false;  // pressed this frame, even if let go within it
        for (Key k : b.keys) {
            if (in.key(k)) level = 1;
            tapped |= in.key_pressed(k);
        }
        for (PadButton p : b.pad) {
            if (in.pad(p)) level = 1;
            tapped |= in.pad_pressed(p);
        }
        if (*b.axis) {
            // The sign turns the row's direction positive: a stick at -0.6 gives 0.6 for left and
            // -0.6 for right, which the threshold drops.
            const float a = in.axis(b.axis) * b.axis_sign;
            if (a > kPressed) level = std::max(level, a);
        }
        const bool on = level > 0;

        if (b.held) {
            // A control the UI could not take yet (its second of input pause) is tried again.
            if (!h.down && (on || tapped)) press(b, h);
            if (h.down) {
                // A trigger pulled to 0.4 sets 0.4 here. A tap already over has level 0, so it
                // counts as a full press instead.
                if (PedalInput* p = pedal(b.control)) p->amount = on ? level : 1;
                if (!on) {
                    // A tap that began and ended within one frame is pressed above and released
                    // here, so onDown and onUp both run.
                    release(h);
                    // Back to the full amount, so the last trigger pull does not linger into a
                    // press that sets no amount itself.
                    if (PedalInput* p = pedal(b.control)) p->amount = 1;
                }
            }
        } else if (tapped || (on && !h.was_on)) {
            // Runs once per press, however long the key is held. Unlike a hold, a click the UI
            // refuses is not tried again.
            click(b);
        }
        // Set last, because the edge test above needs the previous frame's value.
        h.was_on = on;
    }
}

void DeviceControls::OnDisable() {
    // Ends open holds here, since the device's letting go would otherwise be missed and the
    // control would stay pressed.
    for (Held& h : m_held)
        if (h.down) release(h);
}

}  // namespace citybus
