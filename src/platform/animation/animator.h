#pragma once
// Plays a figure's animation states from a shared set-up (AnimatorController) and applies each
// state's root motion to the figure's pose in the fixed step, after the behaviours' FixedUpdate and
// before physics, so a kinematic body follows in the same step. The desktop front end poses the model
// from current_state(), normalized_time(), the parameters and the drawn values.
//
// State and parameters persist while the figure is switched off; a switched-off figure does not move.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/engine.h"

namespace citybus {

class Animator : public Behaviour<Animator> {
  public:
    std::string controller;       // name of the set-up ("passenger", "bus", "driver", "companion", ...)
    float speed = 1;              // playback rate; also scales root motion
    bool applyRootMotion = true;  // false: states play but never move the figure

    static void describe(Describe<Animator>& d);
    void Awake() override;

    // Starts a state from its beginning. Playing the state that is already playing leaves it running;
    // an unknown state is logged (once per name) and changes nothing.
    void play(std::string_view state);
    // "" while the set-up is unknown.
    const std::string& current_state() const;
    // Runs through the current state so far: 0 to 1 over the first run; a looping state goes on past 1
    // (2.5 is halfway through its third run), a one-shot state stops at 1.
    float normalized_time() const;

    // Parameters declared by the set-up. Unknown names are logged once and ignored; they read as
    // false or 0.
    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;
    void set_float(std::string_view name, float value);
    float get_float(std::string_view name) const;

    // A drawn value of the set-up (the bus's "door", 0 shut to 1 open); 0 for an unknown name.
    float value(std::string_view name) const;

    // The set-up in use, or null if `controller` names none.
    const AnimatorController* controller_data() const;

    // One fixed step of `dt` seconds: transitions, state time, drawn values, root motion. The animation
    // system calls it for every live animator.
    void step(float dt);

  private:
    bool resolve() const;
    void enter(int state) const;
    void warn_once(const std::string& what) const;

    // Resolved lazily from `controller`, so parameters can be set before the first step.
    mutable std::shared_ptr<const AnimatorController> m_data;
    mutable std::string m_resolved_name;
    mutable uint32_t m_resolved_generation = 0;
    mutable int m_state = -1;
    mutable float m_elapsed = 0;  // seconds into the current state, at speed
    mutable std::vector<std::pair<std::string, bool>> m_bools;
    mutable std::vector<std::pair<std::string, float>> m_floats;
    mutable std::vector<float> m_values;
    mutable std::vector<float> m_values_on_entry;
    mutable std::vector<std::string> m_warned;
};

}  // namespace citybus
