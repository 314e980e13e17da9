#pragma once
// The command line of `citybus`.

#include <optional>

#include "app/headless.h"

namespace citybus {

struct RunOptions {
    bool headless = false;  // no window: the headless runner
    HeadlessOptions run;
};

// Fills `options` from the command line. Gives an exit code when the program should stop at once:
// 0 after --help, kExitBadUsage after a bad option (the message is already printed).
std::optional<int> parse_command_line(int argc, const char* const* argv, RunOptions& options);

}  // namespace citybus
