#pragma once
// Image files to pixels: PNG and JPEG through stb_image (which also reads BMP, TGA and a GIF's first
// frame), WebP through libwebp. Safe on any thread. A picture larger than kMaxImageSide on a side or
// kMaxImagePixels in all is refused before it is decoded, so a hostile file cannot take the memory.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace citybus {

class Texture;

inline constexpr int kMaxImageSide = 8192;
inline constexpr int64_t kMaxImagePixels = 4096LL * 4096;

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows from the top, 4 bytes a pixel
};

// The pixels, or nothing with the reason in `error`.
std::optional<DecodedImage> decode_image(std::span<const uint8_t> bytes, std::string* error = nullptr);

// Decodes into `texture`, which takes the picture's size; false leaves the texture as it was.
bool decode_image_into(std::span<const uint8_t> bytes, Texture& texture);

}  // namespace citybus
