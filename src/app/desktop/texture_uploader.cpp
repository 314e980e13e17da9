/*
 * Keeps one OpenGL texture per picture name and refreshes it on demand. A lookup finds the live
 * picture, makes the GL texture the first time, and sends the pixels when the remembered version
 * differs. The map holds pictures by weak reference, so it does not prolong their life, and a
 * later collect can tell which ones have gone. All three methods that touch GL need its context
 * current.
 */
#include "app/desktop/texture_uploader.h"

#include <cstdint>

#include "app/desktop/gl.h"
#include "platform/render/texture.h"

namespace citybus {

void* TextureUploader::lookup(const std::string& name) {
    if (!Engine::exists()) return nullptr;
    std::shared_ptr<Texture> texture = textures().find(name);
    if (!texture) return nullptr;
    // A name seen for the first time gets a fresh entry here with gl 0 and version 0, which the
    // steps below fill in.
    Uploaded& up = m_uploaded[name];
    // Without this reset, a new picture whose version number equals the old one's would go on
    // showing the old pixels. The GL texture itself is kept and refilled.
    if (up.texture.lock() != texture) up.version = 0;  // a new texture under an old name
    up.texture = texture;
    if (!up.gl) {
        GLuint gl = 0;
        glGenTextures(1, &gl);
        up.gl = gl;
        glBindTexture(GL_TEXTURE_2D, gl);
        // GL's default minifying filter expects mipmaps, and none are made here, so the texture
        // would count as incomplete without this setting.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (up.version != texture->version()) {
        glBindTexture(GL_TEXTURE_2D, up.gl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Defines the whole image anew instead of updating part of it, so a new version may have
        // another width or height.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->pixels().data());
        glBindTexture(GL_TEXTURE_2D, 0);
        up.version = texture->version();
    }
    // The pointer is no address: it carries the GL name as a number, so it must not be
    // dereferenced or freed.
    return reinterpret_cast<void*>(static_cast<intptr_t>(up.gl));
}

void TextureUploader::collect() {
    // The iterator moves on only for entries that stay, since erase already returns the one after
    // the removed entry.
    for (auto it = m_uploaded.begin(); it != m_uploaded.end();) {
        if (!it->second.texture.expired()) {
            ++it;
            continue;
        }
        GLuint gl = it->second.gl;
        if (gl) glDeleteTextures(1, &gl);
        it = m_uploaded.erase(it);
    }
}

// Deletes the GL copies even of pictures that are still alive. The defaulted destructor frees no
// GL textures, so skipping this call would leave them to the context. Clearing the map lets a
// later lookup start from new entries instead of deleted names.
void TextureUploader::shutdown() {
    for (auto& [name, up] : m_uploaded) {
        GLuint gl = up.gl;
        if (gl) glDeleteTextures(1, &gl);
    }
    m_uploaded.clear();
}

}  // namespace citybus
