/*
 * Holds run-time pictures and a store that finds them by name through weak pointers. The caller of
 * create() must keep the pointer, or the texture dies and its name stops resolving. Each change of
 * contents raises the version.
 */
#include "platform/render/texture.h"

#include <algorithm>

namespace citybus {

Texture::Texture(std::string name, int width, int height) : m_name(std::move(name)) { resize(width, height); }

void Texture::resize(int width, int height) {
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    // The cast makes the product `size_t` from the first factor, so it is not computed in `int`.
    m_pixels.assign(static_cast<size_t>(m_width) * m_height * 4, 0);
    ++m_version;
}

bool Texture::set_pixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * height * 4) return false;
    m_width = width;
    m_height = height;
    m_pixels = std::move(rgba);
    ++m_version;
    return true;
}

// Packs red into the top byte and alpha into the lowest: opaque red is 0xFF0000FF. Outside the
// picture it gives 0, the same as transparent black.
uint32_t Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

std::shared_ptr<Texture> TextureStore::create(std::string_view hint, int width, int height) {
    // Forget the names of textures that are gone, so the map stays as small as what lives.
    std::erase_if(m_textures, [](const auto& entry) { return entry.second.expired(); });
    // One counter serves all hints, so "icon" then "video" give "icon#1" and "video#2".
    auto texture =
        std::make_shared<Texture>(std::string(hint) + "#" + std::to_string(m_next++), width, height);
    m_textures[texture->name()] = texture;
    return texture;
}

std::shared_ptr<Texture> TextureStore::find(std::string_view name) const {
    auto it = m_textures.find(name);
    if (it == m_textures.end()) return nullptr;
    auto texture = it->second.lock();
    // Drops a dead entry during a const lookup, which is why the map is mutable.
    if (!texture) m_textures.erase(it);
    return texture;
}

size_t TextureStore::live_count() const {
    return static_cast<size_t>(std::count_if(m_textures.begin(), m_textures.end(),
                                             [](const auto& e) { return !e.second.expired(); }));
}

TextureStore& textures() { return engine().system<TextureStore>(); }

}  // namespace citybus
