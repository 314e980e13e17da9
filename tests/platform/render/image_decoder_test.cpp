#include "platform/render/image_decoder.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "../test_media.h"
#include "platform/render/texture.h"

namespace citybus::testing {
namespace {

std::span<const uint8_t> as_bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string make_jpeg(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3, 200);
    std::string out;
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
        },
        &out, w, h, 3, px.data(), 90);
    return out;
}

TEST(ImageDecoder, ReadsPngJpegAndWebpIntoATextureOfTheirSize) {
    struct Case {
        const char* name;
        std::string bytes;
        int w, h;
        uint32_t corner;  // expected colour at (0, 0); 0: not checked (lossy)
    };
    std::vector<Case> cases = {
        {"png", make_png(7, 3, {10, 20, 30, 255}), 7, 3, 0x0A141EFFu},
        {"png with alpha", make_png(2, 2, {255, 255, 255, 0}), 2, 2, 0xFFFFFF00u},
        {"webp", make_webp(9, 5, {0, 128, 255, 255}), 9, 5, 0x0080FFFFu},
        {"jpeg", make_jpeg(16, 8), 16, 8, 0},
    };
    for (const Case& c : cases) {
        Texture t("t", 2, 2);
        ASSERT_TRUE(decode_image_into(as_bytes(c.bytes), t)) << c.name;
        EXPECT_EQ(t.width(), c.w) << c.name;
        EXPECT_EQ(t.height(), c.h) << c.name;
        EXPECT_EQ(t.pixels().size(), static_cast<size_t>(c.w) * c.h * 4) << c.name;
        if (c.corner) {
            EXPECT_EQ(t.pixel(0, 0), c.corner) << c.name;
        }
    }
}

TEST(ImageDecoder, BadBytesFailAndLeaveTheTextureAsItWas) {
    std::string png = make_png(4, 4, {1, 2, 3, 255});
    std::string webp = make_webp(4, 4, {1, 2, 3, 255});
    // A picture header that claims 100000 x 100000 pixels.
    std::string huge = png;
    for (int i : {16, 20}) {
        huge[i] = 0;
        huge[i + 1] = 0x01;
        huge[i + 2] = static_cast<char>(0x86);
        huge[i + 3] = static_cast<char>(0xA0);
    }
    std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"text", "<html>404</html>"},
        {"cut png", png.substr(0, png.size() / 2)},
        {"cut webp", webp.substr(0, webp.size() - 6)},
        {"webp header only", webp.substr(0, 12)},
        {"huge", huge},
    };
    for (const auto& [name, bytes] : cases) {
        Texture t("t", 2, 2);
        uint64_t version = t.version();
        std::string error;
        EXPECT_FALSE(decode_image(as_bytes(bytes), &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_FALSE(decode_image_into(as_bytes(bytes), t)) << name;
        EXPECT_EQ(t.width(), 2) << name;
        EXPECT_EQ(t.version(), version) << name;
    }
}

// A JPEG with a Huffman table of `codes` codes in all (the JPEG rules allow 256), in a segment of its
// own before the encoder's.
std::string jpeg_with_codes(int codes) {
    std::string table(1, '\0');  // class 0, table 0
    for (int i = 0, left = codes; i < 16; ++i, left -= std::min(255, left))
        table += static_cast<char>(std::min(255, left));
    table += std::string(static_cast<size_t>(codes), '\0');
    const size_t length = table.size() + 2;
    std::string segment = "\xFF\xC4";
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    std::string jpeg = make_jpeg(16, 8);
    return jpeg.insert(2, segment + table);
}

TEST(ImageDecoder, AJpegHuffmanTableOfOver256CodesIsRefused) {
    // The fuzzer found that stb_image writes past its tables for such a file.
    const std::string refused = "JPEG picture with a Huffman table of over 256 codes";
    for (int codes : {257, 16 * 255}) {
        std::string error;
        EXPECT_FALSE(decode_image(as_bytes(jpeg_with_codes(codes)), &error)) << codes;
        EXPECT_EQ(error, refused) << codes;
        // Fill bytes may stand before the start marker.
        EXPECT_FALSE(decode_image(as_bytes("\xFF\xFF\xFF" + jpeg_with_codes(codes)), &error)) << codes;
        EXPECT_EQ(error, refused) << codes;
    }
    // At 256 the table is within the rules and goes on to the decoder, which judges its codes.
    std::string error;
    decode_image(as_bytes(jpeg_with_codes(256)), &error);
    EXPECT_NE(error, refused);
    // The same counts inside other data (here a comment) are not a table.
    std::string jpeg = make_jpeg(16, 8);
    std::string comment("\xFF\xC4\x00\x13\x00", 5);
    comment += std::string(16, '\xFF');
    std::string segment("\xFF\xFE\x00", 3);
    segment += static_cast<char>(comment.size() + 2);
    jpeg.insert(2, segment + comment);
    EXPECT_TRUE(decode_image(as_bytes(jpeg), &error)) << error;
}

TEST(ImageDecoder, FilesThatWouldMisleadTheDecoderAreRefused) {
    // Found by the fuzzer: a scan decoding with a Huffman table the file never defined read the
    // decoder's uninitialised memory; a 100-byte PNG whose chunk claims 1.6 GB had that much set aside.
    std::string undefined_table = make_jpeg(16, 8);
    const size_t scan = undefined_table.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    undefined_table[scan + 6] = 0x22;  // the first component decodes with DC and AC tables 2
    std::string long_chunk = make_png(4, 4, {1, 2, 3, 255});
    const size_t data = long_chunk.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    long_chunk.replace(data - 4, 4, "\x61\x02\x00\x00", 4);
    const std::pair<std::string, std::string> cases[] = {
        {undefined_table, "JPEG picture whose scan uses a Huffman table it never defines"},
        {long_chunk, "PNG picture with a chunk longer than the file"},
    };
    for (const auto& [bytes, says] : cases) {
        std::string error;
        EXPECT_FALSE(decode_image(as_bytes(bytes), &error)) << says;
        EXPECT_EQ(error, says);
    }
}

TEST(TextureStore, NamesLiveTexturesOnly) {
    Engine engine;
    std::shared_ptr<Texture> a = textures().create("icon", 2, 2);
    std::shared_ptr<Texture> b = textures().create("icon", 2, 2);
    EXPECT_NE(a->name(), b->name());
    EXPECT_EQ(textures().find(a->name()), a);
    std::string gone = b->name();
    b.reset();
    EXPECT_EQ(textures().find(gone), nullptr);
    EXPECT_EQ(textures().live_count(), 1u);
    EXPECT_EQ(textures().find("nothing"), nullptr);
}

}  // namespace
}  // namespace citybus::testing
