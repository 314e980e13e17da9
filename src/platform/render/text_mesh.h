#pragma once
// Text printed on something in the world, such as a licence plate: block capitals built as a mesh for
// the MeshRenderer on the same object (added if missing), so every renderer draws it as it draws any
// other mesh, in the renderer's colour and material. The letters lie in the object's x-y plane facing
// -z (as a Quad does), centred on the object, reading along +x. The font has the digits, A to Z and a
// little punctuation; lower case prints as capitals, Turkish letters as their plain capitals, and
// anything else as '?'.

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/render/mesh.h"

namespace citybus {

class TextMesh : public Behaviour<TextMesh> {
public:
    std::string text;
    float characterSize = 0.1f;  // height of a capital, metres
    float maxWidth = 0;          // metres; a longer text is squeezed to fit (0: no limit)

    static void describe(Describe<TextMesh>& d);
    void Awake() override;
    void Update() override;

    // Builds the mesh again now if the text or sizes changed since the last build.
    void rebuild();
    // The text the mesh shows.
    const std::string& built_text() const { return m_built; }

    // The triangles of `text` (two per run of lit cells of the 5 x 7 font).
    static std::shared_ptr<Mesh> build(std::string_view text, float height, float max_width);
    // The glyph rows (top first, five bits each, the leftmost the highest) used for a character.
    static const uint8_t* glyph(uint32_t codepoint);

private:
    std::string m_built;
    float m_built_size = -1, m_built_width = -1;
};

}  // namespace citybus
