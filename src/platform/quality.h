#pragma once
// The graphics quality level and the frame-rate cap. Both belong to the platform for the rest of the
// run: they survive scene loads, and a restart of the app brings back the starting values.

#include <string>

namespace citybus {

class QualitySettings {
  public:
    // Levels 0 "Very Low" to 5 "Ultra". The run starts at 2 "Medium": a middle look that the desktop
    // front end holds at 60 frames a second on a software renderer.
    static constexpr int kLevelCount = 6;
    static constexpr int kStartLevel = 2;

    static int level();
    // A level outside 0..5 is logged and ignored.
    static void set_level(int level);
    // "Very Low", "Low", "Medium", "High", "Very High", "Ultra"; "" outside 0..5.
    static std::string level_name(int level);
};

class Application {
  public:
    // -1 (the start value), or any value of 0 or less: no cap, the display's own rate.
    static constexpr int kStartFrameRate = -1;
    static int target_frame_rate();
    static void set_target_frame_rate(int fps);
};

}  // namespace citybus
