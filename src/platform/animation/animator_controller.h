#pragma once
// A figure's animation set-up, shared by every animator that names it: its states, its parameters,
// the drawn values its states move (a door's opening) and the rules that switch states from bool
// parameters. The game's own set-ups "passenger", "bus", "driver" and "companion" are built in;
// scene code may add more.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace citybus {

struct AnimatorState {
    std::string name;
    float duration = 1;  // seconds for one run through the state at speed 1
    bool loop = false;   // a looping state runs on; a one-shot state holds its last pose at its end
    // Root motion: metres per second in the figure's own frame (x right, y up, z forward). It carries
    // the figure while the state runs; a one-shot state stops carrying it at its end.
    Vec3 root_velocity{0};
    // Drawn values this state moves: each goes from where it stood when the state began to its target
    // at the end of the state's first run.
    std::vector<std::pair<std::string, float>> targets;
};

// Switches to `to` while the bool `parameter` reads `when` and the current state is `from` ("" for any
// state other than `to`).
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::string parameter;
    bool when = true;
};

class AnimatorController {
  public:
    std::string name;
    std::vector<AnimatorState> states;                  // the first is the state a figure starts in
    std::vector<std::pair<std::string, bool>> bools;    // parameters with their start values
    std::vector<std::pair<std::string, float>> floats;  // parameters with their start values
    std::vector<std::pair<std::string, float>> values;  // drawn values with their start values
    std::vector<AnimatorTransition> transitions;  // checked in order each step; the first that fits wins

    // Index into `states`, or -1.
    int state_index(std::string_view state) const;

    // The set-up of that name (built-ins included), or null. Set-ups live for the whole run.
    static std::shared_ptr<const AnimatorController> find(std::string_view name);
    // Adds a set-up, replacing one of the same name (animators pick it up at their next step).
    // A set-up without a name or without states is refused with a log line.
    static void add(AnimatorController controller);
    // Counts add() calls, so animators know when to look their set-up up again.
    static uint32_t generation();
};

}  // namespace citybus
