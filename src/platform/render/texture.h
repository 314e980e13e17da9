#pragma once
// Pictures the game makes at run time (downloaded icons, video frames), held by name so a RawImage
// can show one through its `texture` field. A texture is RGBA, 8 bits a channel, rows from the top.
// Its owner keeps it alive; the store only knows it by name while it lives. The desktop front end
// uploads a texture again whenever its version changes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace citybus {

class Texture {
public:
    Texture(std::string name, int width, int height);

    const std::string& name() const { return m_name; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // width * height * 4 bytes.
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    uint64_t version() const { return m_version; }

    // A new size, all pixels transparent black. Sizes below 1 become 1.
    void resize(int width, int height);
    // New contents; false (and nothing changes) unless `rgba` holds width * height * 4 bytes.
    bool set_pixels(int width, int height, std::vector<uint8_t> rgba);
    // The colour at (x, y) as 0..255 channels (tests and tools).
    uint32_t pixel(int x, int y) const;

private:
    std::string m_name;
    int m_width = 1;
    int m_height = 1;
    std::vector<uint8_t> m_pixels;
    uint64_t m_version = 1;
};

class TextureStore : public System {
public:
    // A new texture under a fresh name built from `hint` ("icon" gives "icon#1", "icon#2", ...).
    std::shared_ptr<Texture> create(std::string_view hint, int width, int height);
    // The live texture of that name, or null.
    std::shared_ptr<Texture> find(std::string_view name) const;
    size_t live_count() const;

private:
    mutable std::map<std::string, std::weak_ptr<Texture>, std::less<>> m_textures;
    uint64_t m_next = 1;
};

// The running engine's textures.
TextureStore& textures();

}  // namespace citybus
