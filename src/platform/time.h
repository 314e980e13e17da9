#pragma once
// Game time. Frame deltas are capped at 1/3 s and scaled by timeScale; fixed steps are 0.02 s of
// scaled time each, so at a time scale of 0.1 they come ten times less often. During a fixed step
// `time` reads the fixed-step clock and `delta_time` the fixed step.

#include <cstdint>

namespace citybus {

struct TimeState {
    double time = 0;           // scaled seconds since the run began
    double unscaled_time = 0;  // unscaled seconds since the run began
    double fixed_time = 0;     // scaled time of the last fixed step
    double frame_time = 0;     // scaled time at the start of the current frame
    float delta_time = 0;
    float unscaled_delta_time = 0;
    float fixed_delta_time = 0.02f;
    float time_scale = 1;
    float maximum_delta_time = 1.0f / 3.0f;
    bool in_fixed_step = false;
    uint64_t frame_count = 0;
    uint64_t fixed_step_count = 0;
};

// Read access for game code, Unity-style: Time::time(), Time::delta_time(), ...
struct Time {
    static double time();
    static float delta_time();
    static float fixed_delta_time();
    static float time_scale();
    static void set_time_scale(float s);
    static double unscaled_time();
    static uint64_t frame_count();
};

}  // namespace citybus
