#pragma once
// Frame times of a benchmark run (--bench-frames): the shortest, the median and the 99th percentile,
// and the frames per second over the whole run.

#include <string>
#include <vector>

namespace citybus {

struct FrameStats {
    int frames = 0;
    double min_ms = 0;
    double median_ms = 0;
    double p99_ms = 0;
    double fps = 0;  // frames over the run's total time

    // From frame times in milliseconds (sorted in place). Empty gives all zeros.
    static FrameStats from(std::vector<double>& frame_ms);
    // "frames 600  min 4.10 ms  median 5.02 ms  p99 7.81 ms  fps 196.3"
    std::string text() const;
};

}  // namespace citybus
