#pragma once
// Draws the scenes' user interface over the 3D view with Dear ImGui, and turns the mouse, touches
// and the keyboard into the UI's own calls: a click or tap runs Button::click(), a press and release
// run the button's onDown and onUp bindings, sliders and scroll bars follow a drag, and typing edits
// an InputField until Enter submits it (InputField::submit).
//
// Every UI object on show is drawn where its RectTransform puts it, the 1280 x 720 reference canvas
// scaled to the window (see UiView): canvases in sortOrder, parents before children, only live
// components. Images draw their built-in sprite (ui_sprites.h) in their tint, filled images only up
// to fillAmount; raw images draw the texture the texture look-up gives for their name, else their
// tint; texts wrap inside their rectangle (Latin, Turkish and Chinese: the atlas carries Latin and
// Latin Extended-A and adds every other character a live text shows); a button that is not
// interactable is dimmed and ignores the pointer; an input field draws its own text; a colour picker
// (platform/kits/colorpicker) is ImGui's colour wheel, whose pick goes to ColorPicker::set_hsv().
// Elements inside a Mask show only within it, and a scaled element's letters scale with it.
//
// The UI draws into ImGui's background list, so ImGui windows (the inspector) stay on top of it.
//
// Call order (the desktop loop), once the window and its OpenGL 3.3 context exist:
//   UiPainter painter;
//   painter.init(window, gl_context);
//   each frame:
//     while (SDL_PollEvent(&e)) {
//         bool taken = painter.handle_event(e);  // true: the UI took it; do not pass it to the game
//         ...
//     }
//     engine.frame(dt);  ... the 3D view is drawn ...
//     painter.new_frame();                // starts the ImGui frame: before any ImGui call (inspector)
//     inspector.draw();
//     int w, h; SDL_GetWindowSize(window, &w, &h);
//     painter.draw(w, h);                 // paints the UI and renders ImGui into the current framebuffer
//     SDL_GL_SwapWindow(window);
//   painter.shutdown();                   // before the GL context goes
// init(nullptr, nullptr) runs ImGui and the fonts with no window and no OpenGL (tests): everything but
// the rendering itself.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop/ui_layout.h"

struct SDL_Window;
union SDL_Event;
struct ImGuiContext;
struct ImDrawList;
struct ImFont;

namespace citybus {

class ColorPicker;

class UiPainter {
public:
    // The mouse's pointer id; touches use their SDL finger ids.
    static constexpr int64_t kMousePointer = INT64_MIN;

    UiPainter() = default;
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;
    ~UiPainter() { shutdown(); }

    bool init(SDL_Window* window, void* gl_context);
    void new_frame();
    // `width` and `height`: the window's size in the units of its mouse events (SDL_GetWindowSize).
    void draw(int width, int height);
    // Returns true when the event belongs to the UI (or to an ImGui window such as the inspector):
    // a press on a UI element, its drag and its release, keys and text while an input field is typed
    // in. Key releases and everything else go on to the game.
    bool handle_event(const SDL_Event& event);
    void shutdown();

    // --- the same, without SDL (handle_event calls these; positions in window pixels) ---
    bool pointer_down(int64_t pointer, float x, float y);
    bool pointer_move(int64_t pointer, float x, float y);
    bool pointer_up(int64_t pointer, float x, float y);
    // Lets go of every press, running the onUp bindings (the window lost focus).
    void release_all();
    // Text typed into the field being edited; false when no field is.
    bool type_text(std::string_view utf8);
    enum class EditKey { Backspace, Enter, Escape };
    bool edit_key(EditKey key);
    // The field being typed in, or null.
    InputField* editing() const { return m_edit.get(); }
    // Whether a press at (x, y) would land on the UI.
    bool over_ui(float x, float y) const;

    // The OpenGL texture name, as (void*)(intptr_t), for a RawImage's `texture`; null draws its tint.
    using TextureLookup = std::function<void*(const std::string& name)>;
    void set_texture_lookup(TextureLookup lookup) { m_textures = std::move(lookup); }

    // A line of the game's own over everything else (the save store's trouble), at the top of the
    // window or in its middle; empty: none.
    void set_banner(std::string text, bool middle = false) {
        m_banner = std::move(text);
        m_banner_middle = middle;
    }
    const std::string& banner() const { return m_banner; }
    // Where the last draw() put the banner (ImGui display units); empty when it drew none.
    const UiRect& banner_rect() const { return m_banner_rect; }

    // What the last draw() painted, in order (window pixels): for tests and the inspector.
    struct Painted {
        Ref<SceneObject> object;
        std::string what;  // "image", "raw", "text", "slider", "scrollbar", "input", "colorpicker"
        UiRect rect;       // for a filled image, the part it shows
        Color color;       // after dimming or pressed tint
        std::string text;  // texts and input fields
    };
    const std::vector<Painted>& painted() const { return m_painted; }
    const UiView& view() const { return m_view; }
    // How a text is laid out at `size_px` (window pixels) in a box `box_width` wide: the width of its
    // widest line and the height of all its lines, as draw() paints it. For the layout check.
    Vec2 text_extent(std::string_view text, float size_px, float box_width) const;
    // Whether the text font has a glyph for the character (after the frame that showed it).
    bool has_glyph(uint32_t codepoint) const;
    // The font the inspector writes with.
    ImFont* small_font() const { return m_small_font; }

private:
    struct Press {
        Ref<Component> control;
        bool ran_down = false;  // a button's onDown ran, so its onUp is owed
    };
    void load_font_files();
    void build_fonts();
    void gather_codepoints();
    void paint(ImDrawList& list);
    void paint_object(ImDrawList& list, const UiItem& item, Vec2 to_display);
    void paint_banner(ImDrawList& list);
    void paint_color_picker(ColorPicker& picker, const UiRect& r);
    void paint_text(ImDrawList& list, std::string_view text, float size_px, const std::string& alignment,
                    const UiRect& r, uint32_t color);
    ImFont* font_for(float size_px) const;
    std::vector<std::string_view> text_lines(std::string_view text, float size_px, float box_width) const;
    Vec2 event_to_view(float x, float y) const;
    bool is_pressed(const Component& control) const;
    void begin_edit(InputField& field);
    void end_edit(bool submit);
    void finish_press(Press& press, float x, float y);

    SDL_Window* m_window = nullptr;
    ImGuiContext* m_imgui = nullptr;
    bool m_backends = false;
    bool m_gl_fonts_ready = false;
    bool m_in_frame = false;
    UiView m_view;

    std::vector<unsigned char> m_latin_font;
    std::vector<unsigned char> m_cjk_font;
    std::set<uint32_t> m_codepoints;
    std::vector<uint16_t> m_ranges;
    bool m_fonts_dirty = true;
    ImFont* m_small_font = nullptr;
    ImFont* m_text_font = nullptr;
    ImFont* m_big_font = nullptr;

    std::map<int64_t, Press> m_presses;
    Ref<InputField> m_edit;
    std::string m_edit_text;

    TextureLookup m_textures;
    std::vector<Painted> m_painted;
    std::string m_banner;
    bool m_banner_middle = false;
    UiRect m_banner_rect;
};

}  // namespace citybus
