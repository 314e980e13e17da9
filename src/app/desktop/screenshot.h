#pragma once
// Saves what the window shows as a PNG (--screenshot).

#include <string>

namespace citybus {

// Reads the back buffer of `width` x `height` pixels (call before the swap, after everything is drawn)
// and writes it to `path`. False, with a log line, when the file cannot be written.
bool save_screenshot(const std::string& path, int width, int height);

}  // namespace citybus
