// Icons and pictures from the network: any bytes decode to a picture within the size bounds, or are
// refused with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/render/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto image = citybus::decode_image(std::span<const uint8_t>(data, size), &error);
    if (image) {
        const bool bounded = image->width > 0 && image->height > 0 &&
                             image->width <= citybus::kMaxImageSide &&
                             image->height <= citybus::kMaxImageSide &&
                             static_cast<int64_t>(image->width) * image->height <= citybus::kMaxImagePixels;
        if (!bounded || image->rgba.size() != static_cast<size_t>(image->width) * image->height * 4)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
