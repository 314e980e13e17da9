#include <iostream>

#include "app/headless.h"
#include "app/run_options.h"
#include "scenes/scenes.h"

int main(int argc, char** argv) {
    using namespace citybus;
    std::ios::sync_with_stdio(false);
    RunOptions options;
    if (auto code = parse_command_line(argc, argv, options)) return *code;
    if (!options.headless) {
        // The desktop front end takes over here once the window is built.
        std::cerr << "citybus: the desktop window is not built yet; running headless\n";
    }
    return run_headless(options.run, register_scenes, std::cout, std::cerr);
}
