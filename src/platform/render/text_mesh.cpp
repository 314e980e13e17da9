/*
 * Turns a string into a flat mesh and hands it to the MeshRenderer on the same object. Text is
 * decoded from UTF-8, each character is folded to one the font may have, and its bitmap rows
 * become quads. Awake builds once; Update compares the fields with the values last built and
 * rebuilds only on a difference.
 */
#include "platform/render/text_mesh.h"

#include <array>

#include "platform/render/mesh_renderer.h"

namespace citybus {

CITYBUS_COMPONENT(TextMesh);

void TextMesh::describe(Describe<TextMesh>& d) {
    d.field("text", &TextMesh::text)
        .field("characterSize", &TextMesh::characterSize)
        .field("maxWidth", &TextMesh::maxWidth)
        .op("rebuild", &TextMesh::rebuild);
}

namespace {

constexpr int kRows = 7;
constexpr int kCols = 5;
constexpr int kAdvance = 6;  // a column of space between letters

// One character's bitmap. The row 0b01110 lights columns 1 to 3 and leaves 0 and 4 dark.
struct Glyph {
    char c;
    std::array<uint8_t, kRows> rows;
};

// clang-format off
constexpr Glyph kFont[] = {
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11100, 0b10010, 0b10001, 0b10001, 0b10001, 0b10010, 0b11100}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
    {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
    {'Y', {0b10001, 0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100}},
    {'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
    {'-', {0, 0, 0, 0b11111, 0, 0, 0}},
    {'+', {0, 0b00100, 0b00100, 0b11111, 0b00100, 0b00100, 0}},
    {'.', {0, 0, 0, 0, 0, 0b01100, 0b01100}},
    {':', {0, 0b01100, 0b01100, 0, 0b01100, 0b01100, 0}},
    {'/', {0b00001, 0b00010, 0b00010, 0b00100, 0b01000, 0b01000, 0b10000}},
    {'!', {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0, 0b00100}},
    {'?', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0, 0b00100}},
    {'$', {0b00100, 0b01111, 0b10100, 0b01110, 0b00101, 0b11110, 0b00100}},
};
// clang-format on

const uint8_t* find_glyph(char c) {
    // A linear scan. The pointer returned leads into the constant table, so it stays valid and
    // must not be freed.
    for (const Glyph& g : kFont)
        if (g.c == c) return g.rows.data();
    return nullptr;
}

// Turkish letters print as their plain capitals, lower case as upper case.
char plain_capital(uint32_t cp) {
    // 'b' is 98, and 98 - 97 + 65 gives 66, 'B'. Other ASCII passes through unchanged even if the
    // font lacks it; glyph() deals with that.
    if (cp >= 'a' && cp <= 'z') return static_cast<char>(cp - 'a' + 'A');
    if (cp < 0x80) return static_cast<char>(cp);
    switch (cp) {
        case 0xC7:
        case 0xE7:
            return 'C';  // Ç ç
        case 0x11E:
        case 0x11F:
            return 'G';  // Ğ ğ
        case 0x130:
        case 0x131:
            return 'I';  // İ ı
        case 0xD6:
        case 0xF6:
            return 'O';  // Ö ö
        case 0x15E:
        case 0x15F:
            return 'S';  // Ş ş
        case 0xDC:
        case 0xFC:
            return 'U';  // Ü ü
        default:
            return '?';
    }
}

// One UTF-8 character; a broken sequence reads as one unknown character.
uint32_t next_char(std::string_view s, size_t& pos) {
    // Needs `pos` inside the string, since this byte is read before any length check.
    unsigned char c = static_cast<unsigned char>(s[pos]);
    // The lead byte's top bits give the length: 110 means two bytes, 1110 three, 11110 four. Zero
    // marks a byte that cannot start a character, such as a stray continuation byte.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || pos + len > s.size()) {
        ++pos;
        return 0xFFFD;
    }
    // The mask strips the length bits from the lead byte. For Ç, bytes C3 87, it is 0x7F >> 2 =
    // 0x1F and leaves 3; the loop then makes (3 << 6) | 7 = 0xC7.
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        unsigned char d = static_cast<unsigned char>(s[pos + i]);
        // Steps over the lead byte alone, so the byte that broke the sequence is read afresh and a
        // good letter there is not lost.
        if ((d & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    pos += len;
    return cp;
}

}  // namespace

// Never null, because the table has '?' to fall back on; build() reads the rows without a check.
const uint8_t* TextMesh::glyph(uint32_t codepoint) {
    if (const uint8_t* g = find_glyph(plain_capital(codepoint))) return g;
    return find_glyph('?');
}

// Lays the characters out on a grid of cells centred on the origin, seven rows high.
std::shared_ptr<Mesh> TextMesh::build(std::string_view text, float height, float max_width) {
    auto mesh = std::make_shared<Mesh>();
    std::vector<const uint8_t*> glyphs;
    for (size_t pos = 0; pos < text.size();) glyphs.push_back(glyph(next_char(text, pos)));
    // Written as a negation so that a NaN height is turned away too. The caller gets an empty
    // mesh, not null.
    if (glyphs.empty() || !(height > 0)) return mesh;
    const float cell = height / kRows;
    // The last letter needs no space after it: two letters take 2 * 6 - 1 = 11 columns.
    const int columns = static_cast<int>(glyphs.size()) * kAdvance - 1;
    float cell_x = cell;
    // Only the cell width shrinks, so squeezed letters keep their height. At height 0.7 a cell is
    // 0.1 and two letters are 1.1 wide; a limit of 0.55 makes `cell_x` 0.05.
    if (max_width > 0 && columns * cell > max_width) cell_x = max_width / static_cast<float>(columns);
    const float left = -0.5f * static_cast<float>(columns) * cell_x;
    const float top = 0.5f * height;
    auto quad = [&](float x0, float x1, float y0, float y1) {
        // Taken before the four vertices are added, so the six indices point at this quad's own
        // corners.
        uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
        mesh->vertices.insert(mesh->vertices.end(), {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
        mesh->indices.insert(mesh->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const float gx = left + static_cast<float>(g * kAdvance) * cell_x;
        for (int r = 0; r < kRows; ++r) {
            const uint8_t bits = glyphs[g][r];
            // Row 0 hangs from the top edge and later rows step down, since y points up.
            const float y1 = top - static_cast<float>(r) * cell, y0 = y1 - cell;
            // Each run of lit cells in a row is one quad.
            for (int c = 0; c < kCols;) {
                if (!(bits & (0x10 >> c))) {
                    ++c;
                    continue;
                }
                // `end` stops one past the last lit cell: 0b01110 gives a single quad from 1 to 4,
                // and 0b10001 gives two.
                int end = c;
                while (end < kCols && (bits & (0x10 >> end))) ++end;
                quad(gx + static_cast<float>(c) * cell_x, gx + static_cast<float>(end) * cell_x, y0, y1);
                c = end;
            }
        }
    }
    return mesh;
}

void TextMesh::Awake() { rebuild(); }

void TextMesh::Update() {
    if (text != m_built || characterSize != m_built_size || maxWidth != m_built_width) rebuild();
}

// Builds whether or not anything changed. Shape, size and centre are overwritten each time,
// because the mesh is already in final units and centred; the renderer's colour and material are
// left alone.
void TextMesh::rebuild() {
    auto* renderer = get_component<MeshRenderer>();
    if (!renderer) renderer = &object().add_component<MeshRenderer>();
    renderer->shape = MeshShape::Custom;
    renderer->size = Vec3(1);
    renderer->center = Vec3(0);
    renderer->mesh = build(text, characterSize, maxWidth);
    // Records what was built; without this Update would see a difference and rebuild on each call.
    m_built = text;
    m_built_size = characterSize;
    m_built_width = maxWidth;
}

}  // namespace citybus
