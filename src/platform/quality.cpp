/*
 * Keeps the quality level and the frame-rate cap in two file-wide variables behind static
 * accessors. Level changes are range-checked, while the frame rate is stored as given.
 */
#include "platform/quality.h"

#include "platform/log.h"

namespace citybus {

namespace {
int g_level = QualitySettings::kStartLevel;
int g_frame_rate = Application::kStartFrameRate;
const char* const kNames[QualitySettings::kLevelCount] = {"Very Low", "Low",       "Medium",
                                                          "High",     "Very High", "Ultra"};
}  // namespace

int QualitySettings::level() { return g_level; }

void QualitySettings::set_level(int level) {
    if (level < 0 || level >= kLevelCount) {
        log_line("QualitySettings: no quality level " + std::to_string(level) + "; kept " +
                 std::to_string(g_level));
        return;
    }
    g_level = level;
}

std::string QualitySettings::level_name(int level) {
    // The range test comes before the lookup, so level 6 gives an empty string instead of reading
    // past kNames.
    return level >= 0 && level < kLevelCount ? kNames[level] : "";
}

int Application::target_frame_rate() { return g_frame_rate; }

void Application::set_target_frame_rate(int fps) { g_frame_rate = fps; }

}  // namespace citybus
