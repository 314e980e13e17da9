#pragma once
// The game's run-time pictures (downloaded icons, video frames: platform/render/texture.h) as OpenGL
// textures for the UI painter's raw images. A texture is uploaded when it is first drawn and again
// whenever its version moves on; the GL copy goes once the picture itself is gone.
//
//   TextureUploader uploader;
//   painter.set_texture_lookup([&](const std::string& name) { return uploader.lookup(name); });
//   each frame, after drawing: uploader.collect();
//   uploader.shutdown();  // before the GL context goes

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace citybus {

class Texture;

class TextureUploader {
public:
    TextureUploader() = default;
    ~TextureUploader() = default;
    TextureUploader(const TextureUploader&) = delete;
    TextureUploader& operator=(const TextureUploader&) = delete;

    // The GL texture name of the live texture called `name`, as ImGui takes it; null when there is none.
    void* lookup(const std::string& name);
    // Frees the GL copies of textures that are gone.
    void collect();
    void shutdown();
    size_t uploaded_count() const { return m_uploaded.size(); }

private:
    struct Uploaded {
        std::weak_ptr<Texture> texture;
        unsigned gl = 0;
        uint64_t version = 0;
    };
    std::map<std::string, Uploaded, std::less<>> m_uploaded;
};

}  // namespace citybus
