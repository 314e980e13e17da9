/*
 * Runs a small state machine for each figure. A fixed step first takes at most one transition
 * picked by the bool parameters, then moves the state's clock on, blends the drawn values and
 * finally shifts the figure by root motion. Public calls that need the set-up go through resolve()
 * first, which looks it up lazily. That is why the run-time state is mutable: even a const getter
 * can load a new set-up and put the figure back in its first state.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace citybus {

CITYBUS_COMPONENT(Animator);

namespace {

// Steps every live animator once per fixed step. Lower order than physics: bodies of figures moved by
// root motion follow in the same step.
class AnimationSystem : public System {
  public:
    void fixed_step(float dt) override {
        const auto& list = engine().components_of(Animator::static_type());
        for (size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            if (c && c->live()) static_cast<Animator*>(c)->step(dt);
        }
    }
    int order() const override { return 50; }
};

// current_state() returns a reference, so its "no state" answer needs a string that outlives the
// call.
const std::string kNoState;

// The returned pointer leads into the list itself and is good only until resolve() refills that
// list, so use it at once. If a name occurs twice, the first entry wins.
template <class V>
V* find_param(std::vector<std::pair<std::string, V>>& list, std::string_view name) {
    for (auto& [n, v] : list)
        if (n == name) return &v;
    return nullptr;
}

}  // namespace

void Animator::describe(Describe<Animator>& d) {
    d.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("applyRootMotion", &Animator::applyRootMotion);
}

void Animator::Awake() { engine().system<AnimationSystem>(); }

// The quick exit needs the same name and the same generation. When add() registers some other
// set-up, the generation changes but find() still returns the same object, so state and parameters
// carry on untouched. Replacing this figure's own set-up yields a new object and resets
// everything. While the name is unknown m_data stays null, so every call looks again and a set-up
// added later is found.
bool Animator::resolve() const {
    if (m_data && m_resolved_name == controller && m_resolved_generation == AnimatorController::generation())
        return true;
    auto data = AnimatorController::find(controller);
    bool same = data && data == m_data;
    m_resolved_name = controller;
    m_resolved_generation = AnimatorController::generation();
    if (same) return true;
    m_data = data;
    if (!m_data) {
        warn_once("Animator: no animation set-up named '" + controller + "'");
        m_state = -1;
        return false;
    }
    // Each animator copies the start values, so figures sharing a set-up don't share parameters.
    // m_values runs parallel to m_data->values by index, and must be filled before enter() takes
    // its snapshot. State 0 exists because add() refuses a set-up without states.
    m_bools = m_data->bools;
    m_floats = m_data->floats;
    m_values.clear();
    for (auto& [n, v] : m_data->values) m_values.push_back(v);
    enter(0);
    return true;
}

void Animator::enter(int state) const {
    m_state = state;
    m_elapsed = 0;
    // Blending starts from these values, not from the set-up's. A door caught at 0.4 while opening
    // therefore closes from 0.4 without a jump.
    m_values_on_entry = m_values;
}

void Animator::warn_once(const std::string& what) const {
    if (std::find(m_warned.begin(), m_warned.end(), what) != m_warned.end()) return;
    m_warned.push_back(what);
    log_line(what);
}

const AnimatorController* Animator::controller_data() const { return resolve() ? m_data.get() : nullptr; }

void Animator::play(std::string_view state) {
    if (!resolve()) return;
    int index = m_data->state_index(state);
    if (index < 0) {
        warn_once("Animator: '" + controller + "' has no state '" + std::string(state) + "'");
        return;
    }
    // This also covers a one-shot state that has reached its end: while it is still the current
    // state, playing it again does nothing.
    if (index != m_state) enter(index);
}

const std::string& Animator::current_state() const {
    if (!resolve() || m_state < 0) return kNoState;
    return m_data->states[m_state].name;
}

float Animator::normalized_time() const {
    if (!resolve() || m_state < 0) return 0;
    const AnimatorState& s = m_data->states[m_state];
    // Avoids dividing by zero; a state of no length counts as finished.
    if (s.duration <= 0) return 1;
    float t = m_elapsed / s.duration;
    return s.loop ? t : std::min(t, 1.0f);
}

void Animator::set_bool(std::string_view name, bool value) {
    if (!resolve()) return;
    if (bool* p = find_param(m_bools, name))
        *p = value;
    else
        warn_once("Animator: '" + controller + "' has no bool parameter '" + std::string(name) + "'");
}

bool Animator::get_bool(std::string_view name) const {
    if (!resolve()) return false;
    bool* p = find_param(m_bools, name);
    return p && *p;
}

void Animator::set_float(std::string_view name, float value) {
    if (!resolve()) return;
    if (!std::isfinite(value)) {
        warn_once("Animator: float parameter '" + std::string(name) + "' given a value that is not a number");
        return;
    }
    if (float* p = find_param(m_floats, name))
        *p = value;
    else
        warn_once("Animator: '" + controller + "' has no float parameter '" + std::string(name) + "'");
}

float Animator::get_float(std::string_view name) const {
    if (!resolve()) return 0;
    float* p = find_param(m_floats, name);
    return p ? *p : 0;
}

float Animator::value(std::string_view name) const {
    if (!resolve()) return 0;
    for (size_t i = 0; i < m_data->values.size(); ++i)
        if (m_data->values[i].first == name) return m_values[i];
    return 0;
}

void Animator::step(float dt) {
    if (!resolve() || m_state < 0) return;
    const AnimatorController& data = *m_data;

    for (const AnimatorTransition& tr : data.transitions) {
        // Skipping rules whose target is the current state keeps a bool that stays true from
        // restarting that state on every step.
        const std::string& here = data.states[m_state].name;
        if (here == tr.to || (!tr.from.empty() && tr.from != here)) continue;
        bool* p = find_param(m_bools, tr.parameter);
        if (!p || *p != tr.when) continue;
        int to = data.state_index(tr.to);
        if (to < 0) continue;
        enter(to);
        break;
    }

    const AnimatorState& s = data.states[m_state];
    float run = (std::isfinite(speed) && speed > 0) ? dt * speed : 0;
    // A one-shot state carries the figure only up to its end, so its motion adds up exactly.
    float moving = s.loop ? run : std::clamp(s.duration - m_elapsed, 0.0f, run);
    // Must follow the line above, which needs the old clock. With 1.19 of 1.2 seconds elapsed and
    // a run of 0.02, the figure moves for 0.01 and the clock stops at 1.2. A looping clock is
    // never wrapped, since normalized_time() counts its runs.
    m_elapsed = s.loop ? m_elapsed + run : std::min(m_elapsed + run, std::max(s.duration, 0.0f));

    // Capped at 1, so a looping state holds its targets after the first run. Halfway through a
    // state that takes a value from 0.4 to 0, the value is 0.2.
    float progress = s.duration > 0 ? std::min(m_elapsed / s.duration, 1.0f) : 1.0f;
    for (auto& [name, target] : s.targets)
        for (size_t i = 0; i < data.values.size(); ++i)
            if (data.values[i].first == name)
                m_values[i] = m_values_on_entry[i] + (target - m_values_on_entry[i]) * progress;

    if (applyRootMotion && moving > 0 && s.root_velocity != Vec3(0)) {
        SceneObject& figure = object();
        figure.set_position(figure.position() + figure.rotation() * (s.root_velocity * moving));
    }
}

}  // namespace citybus
