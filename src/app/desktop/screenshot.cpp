#include "app/desktop/screenshot.h"

#include <vector>

#include "app/desktop/gl.h"
#include "platform/log.h"

// Static, so another part of the program may hold its own copy of the writer.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace citybus {

bool save_screenshot(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL counts rows from the bottom; PNG from the top.
    stbi_flip_vertically_on_write(1);
    bool ok = stbi_write_png(path.c_str(), width, height, 3, pixels.data(), static_cast<int>(row)) != 0;
    stbi_flip_vertically_on_write(0);
    if (!ok) log_line("Screenshot: cannot write " + path);
    return ok;
}

}  // namespace citybus
