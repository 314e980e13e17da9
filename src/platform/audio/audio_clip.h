#pragma once
// The run's sounds by name. A clip here is its name, length and loop hint; the desktop front end
// synthesises the samples from the same names at start-up. Clips live for the whole run.

#include <string>
#include <string_view>
#include <vector>

namespace citybus {

struct AudioClip {
    std::string name;
    float duration = 0;  // seconds at pitch 1
    bool loop = false;   // made to repeat seamlessly (engine hum); whether it repeats is the source's `loop`

    // Adds a clip or replaces the one of that name. An empty name, or a length that is negative or not
    // a number, is logged and refused.
    static bool add(std::string name, float duration, bool loop = false);
    static const AudioClip* find(std::string_view name);
    // Every clip, by name.
    static std::vector<const AudioClip*> all();
    // Drops every clip (tests; a real run keeps its clips).
    static void remove_all();
};

}  // namespace citybus
