#include "platform/animation/animator_controller.h"

#include <map>

#include "platform/log.h"

namespace citybus {

namespace {

uint32_t g_generation = 0;

// Waiting, walking to the door, climbing in, stepping out. Only the root motion moves a passenger.
AnimatorController passenger() {
    AnimatorController c;
    c.name = "passenger";
    c.states = {
        {"idle", 2.0f, true, {0, 0, 0}, {}},
        {"walk", 1.1f, true, {0, 0, 1.4f}, {}},                 // walking pace
        {"enterbus", 1.2f, false, {0, 0.75f, 0.8333333f}, {}},  // up 0.9 m and in 1 m over 1.2 s
        {"exitbus", 1.0f, false, {0, -0.9f, 1.2f}, {}},         // down 0.9 m and out 1.2 m over 1 s
    };
    return c;
}

// The bus body: "door" is how far its doors stand open, 0 shut to 1 open.
AnimatorController bus() {
    AnimatorController c;
    c.name = "bus";
    c.values = {{"door", 0.0f}};
    c.states = {
        {"closed", 1.0f, true, {0, 0, 0}, {}},
        {"opendoor", 1.0f, false, {0, 0, 0}, {{"door", 1.0f}}},
        {"closedoor", 1.0f, false, {0, 0, 0}, {{"door", 0.0f}}},
    };
    return c;
}

// The driver turns the wheel with the float "steer" (the steering input, -1 to 1).
AnimatorController driver() {
    AnimatorController c;
    c.name = "driver";
    c.floats = {{"steer", 0.0f}};
    c.states = {{"drive", 2.0f, true, {0, 0, 0}, {}}};
    return c;
}

// The seated companion plays "anim1".."anim3" while their bools hold and sits otherwise.
AnimatorController companion() {
    AnimatorController c;
    c.name = "companion";
    c.bools = {{"anim1", false}, {"anim2", false}, {"anim3", false}};
    c.states = {
        {"sit", 4.0f, true, {0, 0, 0}, {}},
        {"anim1", 2.0f, false, {0, 0, 0}, {}},
        {"anim2", 2.5f, false, {0, 0, 0}, {}},
        {"anim3", 2.0f, false, {0, 0, 0}, {}},
    };
    for (const char* p : {"anim1", "anim2", "anim3"}) {
        c.transitions.push_back({"", p, p, true});
        c.transitions.push_back({p, "sit", p, false});
    }
    return c;
}

std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& registry() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> r = [] {
        std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> m;
        for (AnimatorController c : {passenger(), bus(), driver(), companion()}) {
            std::string key = c.name;
            m[key] = std::make_shared<const AnimatorController>(std::move(c));
        }
        return m;
    }();
    return r;
}

}  // namespace

int AnimatorController::state_index(std::string_view state) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::find(std::string_view name) {
    auto& r = registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

uint32_t AnimatorController::generation() { return g_generation; }

void AnimatorController::add(AnimatorController controller) {
    if (controller.name.empty() || controller.states.empty()) {
        log_line("AnimatorController: '" + controller.name +
                 "' needs a name and at least one state; not added");
        return;
    }
    std::string key = controller.name;
    registry()[key] = std::make_shared<const AnimatorController>(std::move(controller));
    ++g_generation;
}

}  // namespace citybus
