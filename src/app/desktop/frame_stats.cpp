/*
 * Reduces a run's frame times to a few figures and prints them on one line. from() sorts the
 * caller's vector first, since the minimum, median and percentile are read by position.
 */
#include "app/desktop/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace citybus {

FrameStats FrameStats::from(std::vector<double>& frame_ms) {
    FrameStats s;
    if (frame_ms.empty()) return s;
    std::sort(frame_ms.begin(), frame_ms.end());
    const size_t n = frame_ms.size();
    s.frames = static_cast<int>(n);
    s.min_ms = frame_ms.front();
    s.median_ms = n % 2 ? frame_ms[n / 2] : 0.5 * (frame_ms[n / 2 - 1] + frame_ms[n / 2]);
    // Nearest rank: the smallest time that at least 99 % of the frames do not exceed.
    size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(n)));
    // Ten frames give ceil(9.9) = 10, so index 9, the longest.
    s.p99_ms = frame_ms[std::clamp<size_t>(rank, 1, n) - 1];
    double total = std::accumulate(frame_ms.begin(), frame_ms.end(), 0.0);
    // Frames of 10 and 30 ms give 1000 * 2 / 40 = 50.
    s.fps = total > 0 ? 1000.0 * static_cast<double>(n) / total : 0;
    return s;
}

std::string FrameStats::text() const {
    char line[160];
    std::snprintf(line, sizeof line, "frames %d  min %.2f ms  median %.2f ms  p99 %.2f ms  fps %.1f", frames,
                  min_ms, median_ms, p99_ms, fps);
    return line;
}

}  // namespace citybus
