/*
 * Holds one screen size for the whole process, starting from the defaults.
 */
#include "platform/render/screen.h"

#include <string>

#include "platform/log.h"

namespace citybus {

namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::set_size(int width, int height) {
    // Both sides are checked before either is stored, so 0 x 720 leaves the old width and height
    // together.
    if (width < 1 || height < 1) {
        log_line("Screen: ignored size " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    g_width = width;
    g_height = height;
}

}  // namespace citybus
