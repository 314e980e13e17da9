#pragma once
// What the UI painter and the pointer agree on, worked out with no window: how the 1280 x 720
// reference canvas fits a window, which UI objects show and in what order, which one is under a
// point, where a slider's value lies under the pointer, which characters a text needs and where its
// lines break.

#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/ui/ui.h"

namespace citybus {

// The canvas scaled to a window. The scale is the smaller of the window's ratios to the reference
// size (Canvas::scale_for), so the whole reference layout fits, and the canvas takes the window's
// shape: on a window that is not 16:9 corner-anchored elements stay in their corners, the longer side
// has room to spare and nothing is stretched.
struct UiView {
    float width = Canvas::kReferenceWidth;  // window, pixels
    float height = Canvas::kReferenceHeight;
    float scale = 1;  // window pixels per reference pixel
    UiRect root{0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight};  // the canvas, reference pixels

    static UiView for_window(float width, float height);
    UiRect to_window(const UiRect& reference) const;
    Vec2 to_reference(Vec2 window) const;
};

// The rectangle of a UI object in window pixels; an object with no RectTransform takes its parent's.
UiRect window_rect(const SceneObject& object, const UiView& view);

// One UI object on show: active in the hierarchy, under a live canvas.
struct UiItem {
    SceneObject* object = nullptr;
    UiRect rect;  // window pixels
    // Inside a live Mask: only this part of the window shows it and takes its clicks.
    bool clipped = false;
    UiRect clip;
};

// Every UI object on show, in drawing order: canvases by sortOrder (ties in creation order), each
// tree parent first, children in order after it. A canvas inside another canvas draws with its tree.
std::vector<UiItem> collect_ui(const UiView& view);

// The live Button, Slider, Scrollbar or InputField on the object, or null.
Component* control_on(const SceneObject& object);

// What the pointer lands on: the topmost object on show under the point that catches the pointer (a
// live graphic with raycastTarget, or a live control) and is not masked away there, and the control
// that answers for it, the nearest of it and its parents. While no EventSystem is live the UI catches
// nothing.
struct UiHit {
    SceneObject* target = nullptr;
    Component* control = nullptr;
    explicit operator bool() const { return target != nullptr; }
};
UiHit hit_test(const std::vector<UiItem>& items, float x, float y);

// Sliders run left to right, or bottom to top in a rectangle taller than wide; so do scroll bars.
bool runs_vertically(const UiRect& r);
// A slider's value with the pointer at (x, y) (clamped to the slider's range; whole numbers are the
// slider's own business).
float slider_value_at(const UiRect& r, float x, float y, float min_value, float max_value);
// A scroll bar's value with its handle centred on the pointer.
float scrollbar_value_at(const UiRect& r, float handle_size, float x, float y);
// The part of a scroll bar its handle covers.
UiRect scrollbar_handle(const UiRect& r, float value, float handle_size);
// The left part of `r` a filled image shows.
UiRect filled_part(const UiRect& r, float fill_amount);

// --- text ---
inline constexpr uint32_t kReplacementCharacter = 0xFFFD;
// Decodes the UTF-8 character at `pos` and moves past it. A malformed or cut sequence reads as
// U+FFFD and decoding goes on at the next byte.
uint32_t next_codepoint(std::string_view text, size_t& pos);
// Adds the characters of `text` to `out`; returns how many were new.
size_t collect_codepoints(std::string_view text, std::set<uint32_t>& out);
// The characters every font atlas carries: ASCII, Latin-1 and Latin Extended-A (Turkish), common
// punctuation, and the Chinese the game shows.
std::set<uint32_t> base_codepoints();
// Font-atlas ranges covering the characters (pairs of first and last, then a 0). Characters beyond
// the Basic Multilingual Plane, and 0, are left out.
std::vector<uint16_t> glyph_ranges(const std::set<uint32_t>& codepoints);
// The lines of `text` no wider than `max_width` by `advance` (the width of a character): broken at
// spaces, else between characters (Chinese has no spaces), and always at '\n'. A character wider
// than the line still gets a line of its own. Spaces at a break are dropped.
std::vector<std::string_view> wrap_lines(std::string_view text, float max_width,
                                         const std::function<float(uint32_t)>& advance);

}  // namespace citybus
