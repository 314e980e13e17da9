#pragma once
// Every sound the game's scenes may name, with its length and loop hint. Both front ends register
// them at start-up, so a headless run knows the same clips and plays them for the same time; the
// desktop game synthesises the samples for these names.

#include <span>

namespace citybus {

struct GameClip {
    const char* name;
    float duration;  // seconds
    bool loop;       // made to repeat seamlessly
};

inline constexpr GameClip kGameClips[] = {
    {"engine", 1.0f, true},           // diesel idle; the vehicle raises its pitch with the revolutions
    {"engine_high_off", 1.0f, true},  // high revolutions with the throttle closed
    {"horn", 0.5f, true},             // held as long as the horn button is
    {"door_open", 1.5f, false},
    {"door_close", 1.2f, false},
    {"chime", 2.0f, false},    // stop announcement
    {"ambience", 6.0f, true},  // the city while passengers board
    {"tyre", 1.0f, true},
    {"retarder", 1.0f, true},
    {"radio", 8.0f, true},         // what the radio plays when no station is on the air; the garage's music
    {"garage_music", 8.0f, true},  // the garage's music while the companion is there
    {"engine_stop", 1.5f, false},
    {"buy", 0.8f, false},
    {"voice1", 1.2f, false},
    {"voice2", 1.4f, false},
    {"voice3", 1.0f, false},
};

inline std::span<const GameClip> game_clips() { return kGameClips; }

// Adds every clip above to the run's clip registry (replacing clips of the same names).
void register_game_clips();

}  // namespace citybus
