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

// stb_image, as the system ships it, trusts a JPEG's Huffman tables: 16 code counts that add up past
// 256 make it write beyond its tables, and a scan that uses a table the file never defined makes it
// read its uninitialised memory. Both break the JPEG rules, so such a file is refused before
// stb_image sees it. The walk goes over the markers as stb_image does: segments by their length, scan
// data up to its next marker, stray bytes one at a time; past the end it reads zeros, as stb_image.
const char* jpeg_table_fault(std::span<const uint8_t> b) {
    const size_t n = b.size();
    auto at = [&](size_t k) -> unsigned { return k < n ? b[k] : 0; };
    // A JPEG starts with its start marker, which (like any marker) fill bytes may precede.
    size_t i = 0;
    while (i < n && b[i] == 0xFF) ++i;
    if (i == 0 || at(i) != 0xD8) return nullptr;  // not a JPEG
    ++i;
    bool defined[2][4] = {};  // [DC, AC][table]
    bool progressive = false;
    while (i + 1 < n) {
        if (b[i] != 0xFF) {
            ++i;
            continue;
        }
        size_t m = i + 1;
        while (m < n && b[m] == 0xFF) ++m;  // fill bytes
        if (m >= n) break;
        const unsigned marker = b[m];
        i = m + 1;
        // Stuffed zeros and restart markers belong to the scan data; so do lone markers.
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) continue;
        if (marker == 0xD9) break;  // end of the picture
        const size_t length = at(i) << 8 | at(i + 1);
        if (marker == 0xC2) progressive = true;
        if (marker == 0xC0 || marker == 0xC1) progressive = false;
        if (marker == 0xC4) {
            // Tables one after another: class and number, 16 counts, that many values.
            size_t t = i + 2;
            for (long left = static_cast<long>(length) - 2; left > 0 && t < n;) {
                unsigned codes = 0;
                for (size_t k = 1; k <= 16; ++k) codes += at(t + k);
                if (codes > 256) return "JPEG picture with a Huffman table of over 256 codes";
                const unsigned kind = at(t) >> 4, number = at(t) & 15;
                if (kind <= 1 && number <= 3) defined[kind][number] = true;
                t += 17 + codes;
                left -= 17 + static_cast<long>(codes);
            }
        }
        if (marker == 0xDA) {
            // Which tables the scan decodes with: DC and AC in a sequential picture; in a progressive
            // one a first DC scan uses only DC tables, a DC refinement none, an AC scan only AC tables.
            const size_t components = at(i + 2), bands = i + 3 + 2 * components;
            const unsigned first = at(bands), refinement = at(bands + 2) >> 4;
            const bool uses_dc = !progressive || (first == 0 && refinement == 0);
            const bool uses_ac = !progressive || first != 0;
            for (size_t c = 0; c < components; ++c) {
                const unsigned tables = at(i + 4 + 2 * c), dc = tables >> 4, ac = tables & 15;
                if (dc > 3 || ac > 3) break;  // stb_image refuses those itself
                if ((uses_dc && !defined[0][dc]) || (uses_ac && !defined[1][ac]))
                    return "JPEG picture whose scan uses a Huffman table it never defines";
            }
        }
        i += length;
    }
    return nullptr;
}

// stb_image makes room for a PNG chunk as long as its header says before it reads it, so a file of
// a hundred bytes can ask for gigabytes. A chunk that runs past the end of the file is refused first.
const char* png_chunk_fault(std::span<const uint8_t> b) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return nullptr;  // not a PNG
    for (size_t i = 8; i + 8 <= b.size();) {
        const uint64_t length =
            uint64_t{b[i]} << 24 | uint64_t{b[i + 1]} << 16 | uint64_t{b[i + 2]} << 8 | b[i + 3];
        if (length > b.size() - i - 8) return "PNG picture with a chunk longer than the file";
        if (std::memcmp(b.data() + i + 4, "IEND", 4) == 0) break;
        i += 12 + length;  // length, type, data and check sum
    }
    return nullptr;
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
    if (const char* fault = jpeg_table_fault(bytes)) return fail(error, fault);
    if (const char* fault = png_chunk_fault(bytes)) return fail(error, fault);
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
