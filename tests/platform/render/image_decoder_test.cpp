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
        if (c.corner) EXPECT_EQ(t.pixel(0, 0), c.corner) << c.name;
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
