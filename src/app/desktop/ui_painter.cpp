/*
 * Draws the scene's UI through ImGui and feeds pointer and keyboard input back into its controls.
 * In a frame, new_frame brings the font atlas up to date and opens the ImGui frame; draw sets the
 * view, paints the items of collect_ui into ImGui's background list and renders. Input is
 * hit-tested against the same m_view, so clicks land where things were drawn. Each pointer's press
 * stays in m_presses until its release, and typed text stays in m_edit_text until it is submitted.
 * Without a window no backend runs, but layout, painting into lists and input still work.
 */
#include "app/desktop/ui_painter.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>
#include <type_traits>

#include "app/desktop/ui_sprites.h"
#include "platform/kits/colorpicker/color_picker.h"

namespace citybus {

// m_ranges.data() is handed to ImGui as its own character type; a build of ImGui with 32-bit
// characters would not match the 16-bit pairs.
static_assert(std::is_same_v<ImWchar, uint16_t>, "glyph ranges are built as 16-bit characters");

namespace {

constexpr const char* kLatinFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjkFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Baked sizes: the inspector's, and two for the scenes' texts, which are drawn scaled from the nearer.
constexpr float kSmallFontPx = 15;
constexpr float kTextFontPx = 24;
constexpr float kBigFontPx = 56;

// A button's tints (the usual colour block): pressed, and not interactable.
constexpr Color kPressedTint{0.784f, 0.784f, 0.784f, 1};
constexpr Color kDisabledTint{0.784f, 0.784f, 0.784f, 0.502f};

// Alpha is multiplied too, so a tint can fade an element as well as darken it.
Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

ImU32 to_imgui(const Color& c) {
    // A NaN or infinite channel becomes 0 before the conversion to an 8-bit one.
    auto f = [](float v) { return std::isfinite(v) ? clamp01(v) : 0.0f; };
    return ImGui::ColorConvertFloat4ToU32({f(c.r), f(c.g), f(c.b), f(c.a)});
}

std::vector<unsigned char> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which the callers take as "no such
    // font".
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

UiRect scaled(const UiRect& r, Vec2 f) { return {r.x * f.x, r.y * f.y, r.w * f.x, r.h * f.y}; }

// How much a scaled element (a list entry grown or shrunk) enlarges its letters.
float text_scale(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (auto* rt = p->get_component<RectTransform>()) return rt->content_scale().y;
    return 1;
}

template <class T>
T* live_component(const SceneObject& o) {
    // The first live component in component order wins; switched-off ones are passed over.
    for (T* c : o.get_components<T>())
        if (c->live()) return c;
    return nullptr;
}

// Continuation bytes (10xxxxxx) go first, then the lead byte: "ş" is C5 9F, so 9F is removed and
// then C5. Removing a single byte would leave a broken character behind.
void pop_utf8_char(std::string& s) {
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    if (!s.empty()) s.pop_back();
}

size_t utf8_length(std::string_view s) {
    size_t n = 0;
    // Counts characters, not bytes. A malformed byte counts as one, since next_codepoint moves
    // past it alone.
    for (size_t pos = 0; pos < s.size(); ++n) next_codepoint(s, pos);
    return n;
}

}  // namespace

bool UiPainter::init(SDL_Window* window, void* gl_context) {
    // Makes a second init start clean: the old context is destroyed before a new one is created.
    shutdown();
    IMGUI_CHECKVERSION();
    m_imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the inspector's layout is not worth a file in the player's folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();

    // The files are read, the starting characters set and the atlas built before any backend
    // exists, so nothing is uploaded to the GPU yet.
    load_font_files();
    m_codepoints = base_codepoints();
    build_fonts();

    m_window = window;
    if (window) {
        if (!ImGui_ImplSDL2_InitForOpenGL(window, gl_context)) {
            log_line("UI: ImGui could not take the window");
            shutdown();
            return false;
        }
        if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
            log_line("UI: ImGui could not set up OpenGL");
            // m_backends is still false here, so shutdown would not undo the SDL half; it has to
            // be closed by hand first.
            ImGui_ImplSDL2_Shutdown();
            shutdown();
            return false;
        }
        // Set only once both halves are up, because shutdown closes both or neither by this flag.
        m_backends = true;
    } else {
        // Nothing is rendered, but big lists are split as the OpenGL backend would have them.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    }
    return true;
}

void UiPainter::shutdown() {
    if (!m_imgui) return;
    ImGui::SetCurrentContext(m_imgui);
    // An open frame is ended before the backends and the context go away.
    if (m_in_frame) ImGui::EndFrame();
    if (m_backends) {
        // The backends go before DestroyContext, since they keep their data in the context. The
        // font file bytes are not cleared, so a later init need not read them again.
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(m_imgui);
    m_imgui = nullptr;
    m_window = nullptr;
    m_backends = m_gl_fonts_ready = m_in_frame = false;
    m_presses.clear();
    m_edit.reset();
    m_painted.clear();
    m_small_font = m_text_font = m_big_font = nullptr;
    m_fonts_dirty = true;
}

void UiPainter::load_font_files() {
    // An empty buffer means not loaded or not found, so a missing file is tried again at the next
    // init.
    if (m_latin_font.empty()) m_latin_font = read_file(kLatinFontPath);
    if (m_cjk_font.empty()) m_cjk_font = read_file(kCjkFontPath);
    if (m_latin_font.empty())
        log_line(std::string("UI: no font at ") + kLatinFontPath + "; texts use ImGui's built-in font");
    if (m_cjk_font.empty())
        log_line(std::string("UI: no font at ") + kCjkFontPath + "; Chinese texts show as '?'");
}

void UiPainter::build_fonts() {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    // Kept in a member because ImGui stores only the pointer to the ranges and reads them when the
    // atlas is built.
    m_ranges = glyph_ranges(m_codepoints);
    ImFont* fonts[3] = {};
    const float sizes[3] = {kSmallFontPx, kTextFontPx, kBigFontPx};
    for (int i = 0; i < 3; ++i) {
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        // The bytes belong to m_latin_font and m_cjk_font and serve all three sizes; an atlas that
        // owned them would free memory held by the vectors.
        cfg.FontDataOwnedByAtlas = false;
        if (!m_latin_font.empty()) {
            fonts[i] = io.Fonts->AddFontFromMemoryTTF(
                m_latin_font.data(), static_cast<int>(m_latin_font.size()), sizes[i], &cfg, m_ranges.data());
        } else {
            ImFontConfig d;
            d.SizePixels = sizes[i];
            fonts[i] = io.Fonts->AddFontDefault(&d);
        }
        if (!m_cjk_font.empty()) {
            // Chinese fills in what the Latin font lacks.
            ImFontConfig merge = cfg;
            // Merging adds the glyphs to the font added just before, so this call must directly
            // follow that of the same size.
            merge.MergeMode = true;
            io.Fonts->AddFontFromMemoryTTF(m_cjk_font.data(), static_cast<int>(m_cjk_font.size()), sizes[i],
                                           &merge, m_ranges.data());
        }
    }
    if (!io.Fonts->Build()) log_line("UI: the font atlas could not be built");
    // Clear destroyed the earlier ImFont objects, so the three pointers and FontDefault must be
    // set again after each build.
    m_small_font = fonts[0];
    m_text_font = fonts[1];
    m_big_font = fonts[2];
    io.FontDefault = m_small_font;
    // Before the first backend frame there is no texture to replace, and the backend makes it by
    // itself. Later the old texture no longer fits the new atlas and is swapped here.
    if (m_gl_fonts_ready) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    m_fonts_dirty = false;
}

// m_codepoints only grows here, so a text that vanishes and returns costs no second build. The
// atlas is marked dirty only if at least one character was new.
void UiPainter::gather_codepoints() {
    if (!Engine::exists()) return;
    size_t added = 0;
    // Switched-off texts too: a scene's panels then cost one atlas build when it loads, not a hitch
    // each time one of them first shows.
    for (Text* t : engine().find_all<Text>(true)) added += collect_codepoints(t->text, m_codepoints);
    for (InputField* f : engine().find_all<InputField>(true))
        added += collect_codepoints(f->text, m_codepoints);
    added += collect_codepoints(m_edit_text, m_codepoints);
    added += collect_codepoints(m_banner, m_codepoints);
    if (added) m_fonts_dirty = true;
}

bool UiPainter::has_glyph(uint32_t codepoint) const {
    // Looks only in the text font; a character above 0xFFFF cannot be in an atlas built from
    // 16-bit ranges.
    if (!m_text_font || codepoint > 0xFFFF) return false;
    return m_text_font->FindGlyphNoFallback(static_cast<ImWchar>(codepoint)) != nullptr;
}

void UiPainter::new_frame() {
    if (!m_imgui) return;
    ImGui::SetCurrentContext(m_imgui);
    if (m_in_frame) ImGui::EndFrame();  // draw() was skipped last frame
    m_in_frame = false;
    // A field that was switched off or dimmed while being typed in loses the edit without a
    // submit.
    if (InputField* f = m_edit.get(); f && (!f->live() || !f->interactable)) end_edit(false);
    // A field that no longer exists also leaves m_edit empty; its half-typed text is dropped here.
    if (!m_edit) m_edit_text.clear();

    // Only the characters the scenes show go into the atlas: a whole Chinese font would be huge.
    gather_codepoints();
    // Must come before ImGui::NewFrame, which locks the atlas until the frame ends.
    if (m_fonts_dirty) build_fonts();

    ImGuiIO& io = ImGui::GetIO();
    if (m_backends) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        // Starting its first frame makes the OpenGL backend create the font texture, so from here
        // on build_fonts has to replace it.
        m_gl_fonts_ready = true;
    } else {
        // With no window to ask, the display takes the size of the last view and time runs at a
        // fixed 60 frames a second.
        io.DisplaySize = {m_view.width, m_view.height};
        io.DeltaTime = 1.0f / 60;
    }
    ImGui::NewFrame();
    m_in_frame = true;
}

void UiPainter::draw(int width, int height) {
    if (!m_imgui) return;
    ImGui::SetCurrentContext(m_imgui);
    // Set before new_frame, which without backends reads the display size from m_view. Pointer
    // calls until the next draw use this view as well.
    m_view = UiView::for_window(static_cast<float>(width), static_cast<float>(height));
    // A caller that has no ImGui windows of its own may call draw alone.
    if (!m_in_frame) new_frame();
    // The background list lies behind ImGui's windows, so the inspector covers the scene's UI.
    paint(*ImGui::GetBackgroundDrawList());
    // Render also ends the frame, which is why m_in_frame drops without a call to EndFrame.
    ImGui::Render();
    m_in_frame = false;
    if (m_backends) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiPainter::paint(ImDrawList& list) {
    m_painted.clear();
    m_banner_rect = {};
    // The foreground list puts the banner above everything else, and it comes before the engine
    // test so that it shows with no engine too.
    if (!m_banner.empty()) paint_banner(*ImGui::GetForegroundDrawList());
    if (!Engine::exists()) return;
    ImGuiIO& io = ImGui::GetIO();
    // ImGui draws in its display's units, which match the window's unless the caller passed pixels.
    Vec2 to_display{io.DisplaySize.x > 0 ? io.DisplaySize.x / m_view.width : 1,
                    io.DisplaySize.y > 0 ? io.DisplaySize.y / m_view.height : 1};
    for (const UiItem& item : collect_ui(m_view)) paint_object(list, item, to_display);
}

bool UiPainter::is_pressed(const Component& control) const {
    // Any pointer counts, so a button held by one finger stays tinted while another finger moves.
    for (const auto& [id, p] : m_presses)
        if (p.control.get() == &control) return true;
    return false;
}

void UiPainter::paint_object(ImDrawList& list, const UiItem& item, Vec2 to_display) {
    SceneObject& o = *item.object;
    // Two units are in use below: r, min and max are display units for drawing, while item.rect
    // stays in window pixels and is what gets recorded.
    const UiRect r = scaled(item.rect, to_display);
    const ImVec2 min{r.x, r.y}, max{r.x + r.w, r.y + r.h};
    const float px_per_ref = m_view.scale * to_display.y * text_scale(o);
    Button* button = live_component<Button>(o);
    auto record = [&](const char* what, const UiRect& rect, const Color& color, std::string text = {}) {
        m_painted.push_back({Ref<SceneObject>(o), what, rect, color, std::move(text)});
    };

    // Inside a mask only the mask's part of the window shows the object.
    if (item.clipped) {
        // Intersected with the clip already on the list, and undone by the PopClipRect at the end;
        // leaving the loop early would unbalance the stack.
        const UiRect clip = scaled(item.clip, to_display);
        list.PushClipRect({clip.x, clip.y}, {clip.x + clip.w, clip.y + clip.h}, true);
    }
    for (const auto& c : o.components()) {
        if (!c->live()) continue;
        const TypeInfo& type = c->type();
        if (&type == &Image::static_type()) {
            auto& img = static_cast<Image&>(*c);
            Color col = img.color;
            // The tint comes from a Button on the same object; an image on a child keeps its own
            // colour. The disabled tint goes before the pressed one.
            if (button && !button->interactable)
                col = col * kDisabledTint;
            else if (button && is_pressed(*button))
                col = col * kPressedTint;
            if (img.filled) {
                UiRect part = filled_part(item.rect, img.fillAmount);
                UiRect shown = scaled(part, to_display);
                if (shown.w > 0) {
                    // The sprite is drawn at full size under a narrower clip, so it is cut off,
                    // not squeezed: fillAmount 0.25 on an image 200 wide shows its left 50.
                    list.PushClipRect({shown.x, shown.y}, {shown.x + shown.w, shown.y + shown.h}, true);
                    draw_sprite(list, img.sprite, min, max, to_imgui(col));
                    list.PopClipRect();
                }
                record("image", part, col);
            } else {
                draw_sprite(list, img.sprite, min, max, to_imgui(col));
                record("image", item.rect, col);
            }
        } else if (&type == &RawImage::static_type()) {
            auto& raw = static_cast<RawImage&>(*c);
            // Without a texture source, a texture name or a result, the element is drawn as a flat
            // rectangle in its colour.
            void* texture = m_textures && !raw.texture.empty() ? m_textures(raw.texture) : nullptr;
            if (texture)
                list.AddImage(texture, min, max, {0, 0}, {1, 1}, to_imgui(raw.color));
            else
                list.AddRectFilled(min, max, to_imgui(raw.color));
            record("raw", item.rect, raw.color);
        } else if (&type == &Text::static_type()) {
            auto& t = static_cast<Text&>(*c);
            paint_text(list, t.text, t.fontSize * px_per_ref, t.alignment, r, to_imgui(t.color));
            record("text", item.rect, t.color, t.text);
        } else if (&type == &Slider::static_type()) {
            auto& s = static_cast<Slider&>(*c);
            float span = s.maxValue - s.minValue;
            // Equal or non-finite limits put the knob at 0 instead of dividing by zero. With
            // limits 10 and 30 a value of 15 gives 0.25.
            float v = span != 0 && std::isfinite(span) ? clamp01((s.value - s.minValue) / span) : 0;
            float alpha = s.interactable ? 1.0f : 0.5f;
            bool vertical = runs_vertically(r);
            float thick = (vertical ? r.w : r.h) * 0.3f;
            float knob = (vertical ? r.w : r.h) * 0.45f;
            if (vertical) {
                // Value 1 is at the top, as slider_value_at reads it, so the knob appears under
                // the pointer that set it.
                float cx = r.x + r.w / 2, y = r.y + r.h * (1 - v);
                list.AddRectFilled({cx - thick / 2, r.y}, {cx + thick / 2, r.y + r.h},
                                   to_imgui({0, 0, 0, 0.35f * alpha}), thick / 2);
                list.AddRectFilled({cx - thick / 2, y}, {cx + thick / 2, r.y + r.h},
                                   to_imgui({1, 0.78f, 0.1f, alpha}), thick / 2);
                list.AddCircleFilled({cx, y}, knob, to_imgui({1, 1, 1, alpha}));
            } else {
                float cy = r.y + r.h / 2, x = r.x + r.w * v;
                list.AddRectFilled({r.x, cy - thick / 2}, {r.x + r.w, cy + thick / 2},
                                   to_imgui({0, 0, 0, 0.35f * alpha}), thick / 2);
                list.AddRectFilled({r.x, cy - thick / 2}, {x, cy + thick / 2},
                                   to_imgui({1, 0.78f, 0.1f, alpha}), thick / 2);
                list.AddCircleFilled({x, cy}, knob, to_imgui({1, 1, 1, alpha}));
            }
            record("slider", item.rect, {1, 1, 1, alpha});
        } else if (&type == &Scrollbar::static_type()) {
            auto& s = static_cast<Scrollbar&>(*c);
            float alpha = s.interactable ? 1.0f : 0.5f;
            UiRect h = scrollbar_handle(r, s.value, s.size);
            float round = std::min(r.w, r.h) * 0.3f;
            list.AddRectFilled(min, max, to_imgui({0, 0, 0, 0.25f * alpha}), round);
            list.AddRectFilled({h.x, h.y}, {h.x + h.w, h.y + h.h}, to_imgui({1, 1, 1, 0.75f * alpha}), round);
            // The handle is worked out a second time from item.rect, so that the record is in
            // window pixels.
            record("scrollbar", scrollbar_handle(item.rect, s.value, s.size), {1, 1, 1, 0.75f * alpha});
        } else if (&type == &InputField::static_type()) {
            auto& f = static_cast<InputField&>(*c);
            bool editing = m_edit.get() == &f;
            // While a field is being edited its own text is still the old one; what is typed lives
            // in m_edit_text.
            const std::string& shown = editing ? m_edit_text : f.text;
            // Dark letters on a light field, light ones on a dark field.
            Color ink = Color::white();
            if (Image* bg = live_component<Image>(o)) {
                // Weighted brightness of the field's image: white gives 1 and gets dark ink, while
                // a mid grey of 0.5 is under 0.55 and keeps white.
                float lum = 0.299f * bg->color.r + 0.587f * bg->color.g + 0.114f * bg->color.b;
                if (lum > 0.55f) ink = {0.1f, 0.1f, 0.12f, 1};
            }
            // The height bounds the letters: a field 40 high at one pixel per reference pixel
            // gives min(24, 32) = 24, starting 8 below its top.
            float size = std::min(r.h * 0.6f, 32 * px_per_ref);
            float pad = r.h * 0.2f;
            ImFont* font = size > 30 ? m_big_font : m_text_font;
            list.PushClipRect(min, max, true);
            ImVec2 at{r.x + pad, r.y + (r.h - size) / 2};
            list.AddText(font, size, at, to_imgui(ink), shown.data(), shown.data() + shown.size());
            // The caret shows for the first half of each second. It stands after the last
            // character, where typing appends and Backspace deletes.
            if (editing && std::fmod(ImGui::GetTime(), 1.0) < 0.5) {
                float w = font->CalcTextSizeA(size, FLT_MAX, 0, shown.data(), shown.data() + shown.size()).x;
                list.AddRectFilled({at.x + w + 1, at.y},
                                   {at.x + w + 1 + std::max(1.0f, size * 0.08f), at.y + size}, to_imgui(ink));
            }
            list.PopClipRect();
            record("input", item.rect, ink, shown);
        } else if (&type == &ColorPicker::static_type()) {
            auto& picker = static_cast<ColorPicker&>(*c);
            paint_color_picker(picker, r);
            record("colorpicker", item.rect, picker.picked());
        }
    }
    if (item.clipped) list.PopClipRect();
}

void UiPainter::paint_color_picker(ColorPicker& picker, const UiRect& r) {
    // ImGui's own widget, in a bare window of its own over the element's rectangle: it takes the
    // pointer while it is over the wheel (ImGui then wants the mouse, so handle_event leaves it be).
    if (r.w < 8 || r.h < 8) return;
    // ImGui tells windows apart by name, so the object index keeps two pickers on show from
    // sharing one window.
    const std::string id = "##colorpicker" + std::to_string(picker.id().index);
    ImGui::SetNextWindowPos({r.x, r.y});
    ImGui::SetNextWindowSize({r.w, r.h});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags window = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                    ImGuiWindowFlags_NoScrollWithMouse;
    if (ImGui::Begin(id.c_str(), nullptr, window)) {
        float hsv[3] = {picker.hue, picker.saturation, picker.value};
        ImGui::SetNextItemWidth(std::min(r.w, r.h));
        const ImGuiColorEditFlags flags = ImGuiColorEditFlags_PickerHueWheel | ImGuiColorEditFlags_InputHSV |
                                          ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoInputs |
                                          ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_NoLabel;
        // The colour is passed as HSV both ways and written back only when the widget reports a
        // change.
        if (ImGui::ColorPicker3("##wheel", hsv, flags)) picker.set_hsv(hsv[0], hsv[1], hsv[2]);
    }
    ImGui::End();
    // Matches the two PushStyleVar calls. End is likewise called whatever Begin returned, as ImGui
    // requires.
    ImGui::PopStyleVar(2);
}

// Picks the baked font a size is scaled from: 34 enlarges the 24 pixel one by about 1.4, 35
// shrinks the 56 pixel one to about 0.6. Measuring and painting must both use this choice, or
// lines would break at other places than measured.
ImFont* UiPainter::font_for(float size_px) const { return size_px > 34 ? m_big_font : m_text_font; }

std::vector<std::string_view> UiPainter::text_lines(std::string_view text, float size_px,
                                                    float box_width) const {
    ImFont* font = font_for(size_px);
    // No font or an unusable size gives no lines, which callers treat as nothing to draw. The
    // lines returned are views into text, so it must outlive them.
    if (text.empty() || !font || !std::isfinite(size_px) || size_px <= 0) return {};
    // Advances are stored for the baked size: at size 12 from the 24 pixel font, k is 0.5.
    const float k = size_px / font->FontSize;
    auto advance = [&](uint32_t cp) {
        return (cp <= 0xFFFF ? font->GetCharAdvance(static_cast<ImWchar>(cp)) : font->FallbackAdvanceX) * k;
    };
    return wrap_lines(text, box_width, advance);
}

Vec2 UiPainter::text_extent(std::string_view text, float size_px, float box_width) const {
    std::vector<std::string_view> lines = text_lines(text, size_px, box_width);
    // No lines also covers a missing font, so font_for cannot give null below this point.
    if (lines.empty()) return {0, 0};
    ImFont* font = font_for(size_px);
    float widest = 0;
    for (std::string_view line : lines)
        widest = std::max(widest,
                          font->CalcTextSizeA(size_px, FLT_MAX, 0, line.data(), line.data() + line.size()).x);
    // One line is exactly size_px high, the same step paint_text takes: three lines at 20 need 60.
    return {widest, size_px * static_cast<float>(lines.size())};
}

void UiPainter::paint_text(ImDrawList& list, std::string_view text, float size_px,
                           const std::string& alignment, const UiRect& r, uint32_t color) {
    std::vector<std::string_view> lines = text_lines(text, size_px, r.w);
    if (lines.empty()) return;
    ImFont* font = font_for(size_px);
    const float line_h = size_px;
    // The block of lines is centred in height whatever the alignment says; a block taller than r
    // starts above it.
    float y = r.y + (r.h - line_h * static_cast<float>(lines.size())) / 2;
    const bool left = alignment.find("left") != std::string::npos;
    const bool right = alignment.find("right") != std::string::npos;
    for (std::string_view line : lines) {
        const char* b = line.data();
        const char* e = b + line.size();
        float w = font->CalcTextSizeA(size_px, FLT_MAX, 0, b, e).x;
        // Each line is placed by its own width. "left" is tested first, and an alignment naming
        // neither side is centred.
        float x = left ? r.x : right ? r.x + r.w - w : r.x + (r.w - w) / 2;
        list.AddText(font, size_px, {x, y}, color, b, e);
        y += line_h;
    }
}

void UiPainter::paint_banner(ImDrawList& list) {
    // A small line at the top while playing; the larger type for a message that stops the game.
    ImFont* font = m_banner_middle ? m_text_font : m_small_font;
    if (!font) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float size = font->FontSize, pad = size * 0.5f;
    // Leaves one pad outside and one inside on each side: at size 24 and display width 1280 the
    // text may take 1232 and the box 1256. A very narrow display still gets one letter height of
    // width.
    const float most = std::max(display.x - 2 * pad - 2 * pad, size);
    auto advance = [&](uint32_t cp) {
        return cp <= 0xFFFF ? font->GetCharAdvance(static_cast<ImWchar>(cp)) : font->FallbackAdvanceX;
    };
    std::vector<std::string_view> lines = wrap_lines(m_banner, most, advance);
    float widest = 0;
    for (std::string_view line : lines)
        widest = std::max(widest, font->CalcTextSizeA(size, FLT_MAX, 0, line.data(), line.data() + line.size()).x);
    const float w = widest + 2 * pad, h = size * static_cast<float>(lines.size()) + 2 * pad;
    const float x = (display.x - w) / 2, y = m_banner_middle ? (display.y - h) / 2 : pad;
    m_banner_rect = {x, y, w, h};
    list.AddRectFilled({x, y}, {x + w, y + h}, to_imgui({0.62f, 0.08f, 0.06f, 0.92f}), pad * 0.6f);
    float ty = y + pad;
    for (std::string_view line : lines) {
        float lw = font->CalcTextSizeA(size, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
        list.AddText(font, size, {x + (w - lw) / 2, ty}, to_imgui(Color::white()), line.data(),
                     line.data() + line.size());
        ty += size;
    }
}

// --- pointer and keyboard ---

bool UiPainter::over_ui(float x, float y) const {
    if (!Engine::exists()) return false;
    return static_cast<bool>(hit_test(collect_ui(m_view), x, y));
}

bool UiPainter::pointer_down(int64_t pointer, float x, float y) {
    if (!Engine::exists()) return false;
    if (auto it = m_presses.find(pointer); it != m_presses.end()) {
        // A press whose release never came: settle it first.
        Press old = it->second;
        m_presses.erase(it);
        finish_press(old, -1, -1);
    }
    // Tested after the old press is settled, as its bindings may have changed what is on show.
    UiHit hit = hit_test(collect_ui(m_view), x, y);
    if (m_edit && (!hit || hit.control != m_edit.get())) end_edit(true);  // clicking away ends the typing
    if (!hit) return false;

    Press press;
    // May hold no control, when the hit is a plain panel. The casts below then all fail and only
    // the press is stored.
    press.control = Ref<Component>(hit.control);
    if (auto* b = dynamic_cast<Button*>(hit.control)) {
        if (b->accepts_input()) {
            // Records that onDown ran, so that finish_press runs onUp for exactly these presses.
            press.ran_down = true;
            run_bindings(b->onDown);
        }
    } else if (auto* s = dynamic_cast<Slider*>(hit.control)) {
        if (s->interactable)
            s->set_value(slider_value_at(window_rect(s->object(), m_view), x, y, s->minValue, s->maxValue));
    } else if (auto* sb = dynamic_cast<Scrollbar*>(hit.control)) {
        if (sb->interactable)
            sb->set_value(scrollbar_value_at(window_rect(sb->object(), m_view), sb->size, x, y));
    } else if (auto* f = dynamic_cast<InputField*>(hit.control)) {
        // Still editing here means the press was on the field being typed in; starting again would
        // throw away the text typed so far.
        if (f->interactable && !m_edit) begin_edit(*f);
    }
    m_presses[pointer] = press;  // even a press on a panel or a dimmed button is the UI's
    return true;
}

bool UiPainter::pointer_move(int64_t pointer, float x, float y) {
    auto it = m_presses.find(pointer);
    if (it == m_presses.end()) return false;
    Component* c = it->second.control.get();
    // No hit test here, so a drag goes on after the pointer leaves the slider, and the value stops
    // at its limits. The state is checked at each move because the control may be switched off or
    // dimmed during the drag.
    if (auto* s = dynamic_cast<Slider*>(c); s && s->live() && s->interactable && EventSystem::input_enabled())
        s->set_value(slider_value_at(window_rect(s->object(), m_view), x, y, s->minValue, s->maxValue));
    else if (auto* sb = dynamic_cast<Scrollbar*>(c);
             sb && sb->live() && sb->interactable && EventSystem::input_enabled())
        sb->set_value(scrollbar_value_at(window_rect(sb->object(), m_view), sb->size, x, y));
    // True even if nothing moved: a drag that began on the UI does not pass to the game.
    return true;
}

bool UiPainter::pointer_up(int64_t pointer, float x, float y) {
    auto it = m_presses.find(pointer);
    if (it == m_presses.end()) return false;
    Press press = it->second;
    // Erased first, so the bindings run with this pointer no longer counted as pressing.
    m_presses.erase(it);
    finish_press(press, x, y);
    return true;
}

void UiPainter::finish_press(Press& press, float x, float y) {
    auto* b = dynamic_cast<Button*>(press.control.get());
    // A control that is gone, a panel or a slider gives no Button here and owes nothing.
    if (!b || !press.ran_down) return;
    // The release is owed to the pressed button wherever the pointer went (a pedal must come up).
    run_bindings(b->onUp);
    // A click is a press and a release on the same button.
    if (Engine::exists() && press.control) {
        // The scene is collected anew, so a button that onUp hid or covered is not clicked.
        UiHit hit = hit_test(collect_ui(m_view), x, y);
        if (hit.control == press.control.get()) b->click();
    }
}

void UiPainter::release_all() {
    // Taken out of the member first: the bindings may reach m_presses, and the loop must not walk
    // a map that changes under it.
    auto presses = std::move(m_presses);
    m_presses.clear();
    // The point (-1, -1) lies outside the window, so a button within it gets its onUp but no
    // click.
    for (auto& [id, p] : presses) finish_press(p, -1, -1);
}

void UiPainter::begin_edit(InputField& field) {
    m_edit = Ref<InputField>(field);
    // Works on a copy, so leaving without a submit keeps the field's old text.
    m_edit_text = field.text;
    if (m_window) SDL_StartTextInput();
}

void UiPainter::end_edit(bool submit) {
    InputField* f = m_edit.get();
    // Reset before submit, so code run by the submit finds no edit under way. The typed text is
    // cleared last, because submit still needs it.
    m_edit.reset();
    if (m_window) SDL_StopTextInput();
    if (submit && f && f->live() && f->interactable) f->submit(m_edit_text);
    m_edit_text.clear();
}

bool UiPainter::type_text(std::string_view utf8) {
    InputField* f = m_edit.get();
    if (!f) return false;
    size_t count = utf8_length(m_edit_text);
    for (size_t pos = 0; pos < utf8.size();) {
        size_t at = pos;
        uint32_t cp = next_codepoint(utf8, pos);
        // Control characters and undecodable bytes are skipped before the limit is looked at, so
        // they use up no room.
        if (cp < 0x20 || cp == 0x7F || cp == kReplacementCharacter) continue;
        // The limit is in characters, and 0 or less means none. With a limit of 5 and 3 typed,
        // pasting 4 keeps the first 2 and drops the rest.
        if (f->characterLimit > 0 && count >= static_cast<size_t>(f->characterLimit)) break;
        m_edit_text.append(utf8.substr(at, pos - at));
        ++count;
    }
    return true;
}

bool UiPainter::edit_key(EditKey key) {
    if (!m_edit) return false;
    switch (key) {
        case EditKey::Backspace:
            pop_utf8_char(m_edit_text);
            break;
        case EditKey::Enter:
            end_edit(true);
            break;
        case EditKey::Escape:
            end_edit(false);
            break;
    }
    // True for each key while editing, even a Backspace on an empty text.
    return true;
}

Vec2 UiPainter::event_to_view(float x, float y) const {
    if (!m_window) return {x, y};
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    if (w <= 0 || h <= 0) return {x, y};
    // SDL reports the mouse in window units, while the view may be in pixels: with a window 1280
    // wide and a view of 2560, x = 100 becomes 200.
    return {x * m_view.width / static_cast<float>(w), y * m_view.height / static_cast<float>(h)};
}

bool UiPainter::handle_event(const SDL_Event& e) {
    if (!m_imgui) return false;
    ImGui::SetCurrentContext(m_imgui);
    // ImGui sees the event before the capture flags are read, and also those events the UI takes
    // afterwards.
    if (m_backends) ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    // Over an ImGui window (the inspector) the pointer is ImGui's, unless a UI press is under way.
    const bool imgui_mouse = io.WantCaptureMouse && m_presses.find(kMousePointer) == m_presses.end();

    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;  // touches come as finger events
            if (imgui_mouse) return true;
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            Vec2 p = event_to_view(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            return e.type == SDL_MOUSEBUTTONDOWN ? pointer_down(kMousePointer, p.x, p.y)
                                                 : pointer_up(kMousePointer, p.x, p.y);
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            if (imgui_mouse) return true;
            Vec2 p = event_to_view(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            return pointer_move(kMousePointer, p.x, p.y);
        }
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, so 0.5 is the middle of the
            // view. Each finger's id is its own key in m_presses, which lets two buttons be held
            // at once.
            float x = e.tfinger.x * m_view.width, y = e.tfinger.y * m_view.height;
            int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) return pointer_down(id, x, y);
            if (e.type == SDL_FINGERMOTION) return pointer_move(id, x, y);
            return pointer_up(id, x, y);
        }
        case SDL_TEXTINPUT:
            // While a field is edited its text goes there; otherwise the event is ImGui's if one
            // of its widgets wants the keyboard.
            if (m_edit) return type_text(e.text.text);
            return io.WantCaptureKeyboard;
        case SDL_KEYDOWN:
            if (m_edit) {
                switch (e.key.keysym.sym) {
                    case SDLK_BACKSPACE:
                        edit_key(EditKey::Backspace);
                        break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        edit_key(EditKey::Enter);
                        break;
                    case SDLK_ESCAPE:
                        edit_key(EditKey::Escape);
                        break;
                    default:
                        break;
                }
                return true;  // typing a plate does not drive the bus
            }
            return io.WantCaptureKeyboard;
        case SDL_KEYUP:
            return false;  // a release always reaches the game, so no key stays held
        case SDL_WINDOWEVENT:
            // Releases may not arrive once the focus is gone, so held buttons are let go now. The
            // event is still passed on.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all();
            return false;
        default:
            return false;
    }
}

}  // namespace citybus
