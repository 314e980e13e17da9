#include "platform/render/image_decoder.h"

#include <stb_image.h>
#include <webp/decode.h>

#include <climits>
#include <cstring>
#include <memory>

#include "platform/render/texture.h"

namespace citybus {

namespace {

bool is_webp(std::span<const uint8_t> b) {
    return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
           std::memcmp(b.data() + 8, "WEBP", 4) == 0;
}

bool size_allowed(int w, int h, std::string* error) {
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide ||
        static_cast<int64_t>(w) * h > kMaxImagePixels) {
        if (error) *error = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " is too large";
        return false;
    }
    return true;
}

std::optional<DecodedImage> fail(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}

}  // namespace

std::optional<DecodedImage> decode_image(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.empty()) return fail(error, "no data");
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return fail(error, "file too large");
    DecodedImage out;
    if (is_webp(bytes)) {
        int w = 0, h = 0;
        if (!WebPGetInfo(bytes.data(), bytes.size(), &w, &h))
            return fail(error, "not a readable WebP picture");
        if (!size_allowed(w, h, error)) return std::nullopt;
        out.rgba.resize(static_cast<size_t>(w) * h * 4);
        if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), out.rgba.data(), out.rgba.size(), w * 4))
            return fail(error, "broken WebP picture");
        out.width = w;
        out.height = h;
        return out;
    }
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels))
        return fail(error, "not a PNG, JPEG or WebP picture");
    if (!size_allowed(w, h, error)) return std::nullopt;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4), stbi_image_free);
    if (!pixels) return fail(error, "broken picture");
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * h * 4);
    return out;
}

bool decode_image_into(std::span<const uint8_t> bytes, Texture& texture) {
    std::optional<DecodedImage> image = decode_image(bytes);
    return image && texture.set_pixels(image->width, image->height, std::move(image->rgba));
}

}  // namespace citybus
