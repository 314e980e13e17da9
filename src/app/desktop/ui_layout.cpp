/*
 * Turns live scene objects into a flat list of window rectangles in drawing order, and answers
 * pointer, slider and text questions from plain numbers. A UiView fixes the scale first;
 * collect_ui walks the canvases with it, and hit_test reads the resulting items from the back, so
 * that what is drawn last wins. The slider and scroll bar functions need just a rectangle. The
 * text functions that read characters do so through next_codepoint, so they agree on where each
 * one ends. No state is kept between calls: a collected list is as fresh as the scene was then.
 */
#include "app/desktop/ui_layout.h"

#include <algorithm>
#include <cmath>

namespace citybus {

UiView UiView::for_window(float width, float height) {
    UiView v;
    // A NaN, infinite or smaller than 1 size becomes 1, which keeps the divisions by the scale
    // defined. A 2560 x 1080 window is 2 and 1.5 times the reference size, so the scale is 1.5 and
    // the root about 1707 x 720.
    v.width = std::isfinite(width) && width >= 1 ? width : 1;
    v.height = std::isfinite(height) && height >= 1 ? height : 1;
    v.scale = Canvas::scale_for(v.width, v.height);
    v.root = {0, 0, v.width / v.scale, v.height / v.scale};
    return v;
}

UiRect UiView::to_window(const UiRect& r) const {
    return {r.x * scale, r.y * scale, r.w * scale, r.h * scale};
}

Vec2 UiView::to_reference(Vec2 p) const { return p / scale; }

UiRect window_rect(const SceneObject& object, const UiView& view) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto* rt = o->get_component<RectTransform>()) return view.to_window(rt->rect_in(view.root));
    return view.to_window(view.root);
}

namespace {

bool has_canvas_above(const SceneObject& object) {
    // Only a live canvas counts. One below a live canvas is reached through that tree and must not
    // start a second walk; one below a switched-off canvas starts its own.
    for (const SceneObject* p = object.parent(); p; p = p->parent())
        if (auto* c = p->get_component<Canvas>(); c && c->live()) return true;
    return false;
}

UiRect intersect(const UiRect& a, const UiRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet give a size of 0, never a negative one: spans 0..10 and 20..30
    // give x0 = 20, x1 = 10 and width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void collect_tree(SceneObject& object, const UiRect& parent_rect, const UiView& view, bool clipped,
                  const UiRect& clip, std::vector<UiItem>& out) {
    // Returning here drops the children as well as the object.
    if (!object.active_in_hierarchy()) return;
    UiRect r = parent_rect;
    // The rectangle is worked out from the canvas root, so parent_rect matters only to an object
    // without a RectTransform.
    if (auto* rt = object.get_component<RectTransform>()) r = view.to_window(rt->rect_in(view.root));
    out.push_back({&object, r, clipped, clip});
    // A mask clips what lies inside it, not itself.
    bool inner_clipped = clipped;
    UiRect inner = clip;
    if (auto* m = object.get_component<Mask>(); m && m->live()) {
        // Nested masks narrow each other: a clip over x 100..300 and a mask over 250..400 leave
        // 250..300 for the children.
        inner = clipped ? intersect(clip, r) : r;
        inner_clipped = true;
    }
    for (SceneObject* child : object.children()) collect_tree(*child, r, view, inner_clipped, inner, out);
}

bool catches_pointer(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (!c->live()) continue;
        if (c->type().is_a(UiElement::static_type()) && static_cast<const UiElement&>(*c).raycastTarget)
            return true;
    }
    // A live control catches the pointer even when no graphic on its object has raycastTarget set.
    return control_on(object) != nullptr;
}

}  // namespace

std::vector<UiItem> collect_ui(const UiView& view) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : engine().find_all<Canvas>())
        if (c->live() && !has_canvas_above(c->object())) canvases.push_back(c);
    // The sort has to be stable, or canvases with equal sortOrder could swap places between calls.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<UiItem> out;
    for (Canvas* c : canvases) collect_tree(c->object(), view.to_window(view.root), view, false, {}, out);
    return out;
}

Component* control_on(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (!c->live()) continue;
        const TypeInfo& t = c->type();
        // Types are compared exactly, so a class derived from one of these four does not match.
        if (&t == &Button::static_type() || &t == &Slider::static_type() || &t == &Scrollbar::static_type() ||
            &t == &InputField::static_type())
            return c.get();
    }
    return nullptr;
}

UiHit hit_test(const std::vector<UiItem>& items, float x, float y) {
    if (!EventSystem::input_enabled()) return {};
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->rect.contains(x, y) || !catches_pointer(*it->object)) continue;
        if (it->clipped && !it->clip.contains(x, y)) continue;
        UiHit hit;
        hit.target = it->object;
        // A caption drawn over its button is the target, and the climb finds the button as
        // control. With no control on the way up the hit still has a target, so a plain panel
        // shields what lies under it.
        for (SceneObject* o = it->object; o && !hit.control; o = o->parent()) hit.control = control_on(*o);
        return hit;
    }
    return {};
}

bool runs_vertically(const UiRect& r) { return r.h > r.w; }

float slider_value_at(const UiRect& r, float x, float y, float min_value, float max_value) {
    // Window y grows downwards, hence the 1 - on the vertical branch: with r.y = 100, r.h = 200
    // and y = 150, t is 0.75. A rectangle without length gives t = 0, the minimum.
    float t = runs_vertically(r) ? (r.h > 0 ? 1 - (y - r.y) / r.h : 0) : (r.w > 0 ? (x - r.x) / r.w : 0);
    return min_value + clamp01(t) * (max_value - min_value);
}

float scrollbar_value_at(const UiRect& r, float handle_size, float x, float y) {
    float size = clamp01(handle_size);
    if (runs_vertically(r)) {
        float free = r.h * (1 - size);
        // Only the length the handle leaves free is travel. For a bar 200 long with size 0.25 that
        // is 150, and a pointer 100 along gives (100 - 25) / 150 = 0.5. A handle filling the bar
        // has no travel and reads 0.
        return free > 0 ? clamp01(1 - (y - r.y - r.h * size / 2) / free) : 0;
    }
    float free = r.w * (1 - size);
    return free > 0 ? clamp01((x - r.x - r.w * size / 2) / free) : 0;
}

// Inverse of scrollbar_value_at: value 0.5 on that bar of 200 puts the handle at 75..125, centred
// on 100 again.
UiRect scrollbar_handle(const UiRect& r, float value, float handle_size) {
    float size = clamp01(handle_size);
    float v = clamp01(value);
    if (runs_vertically(r)) {
        float h = r.h * size;
        return {r.x, r.y + (1 - v) * (r.h - h), r.w, h};
    }
    float w = r.w * size;
    return {r.x + v * (r.w - w), r.y, w, r.h};
}

UiRect filled_part(const UiRect& r, float fill_amount) {
    float f = std::isfinite(fill_amount) ? clamp01(fill_amount) : 0;
    return {r.x, r.y, r.w * f, r.h};
}

uint32_t next_codepoint(std::string_view s, size_t& pos) {
    if (pos >= s.size()) return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = byte(pos);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    // The lead byte's top bits give the length; 0 marks a stray continuation byte or an impossible
    // lead.
    size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || pos + len > s.size()) {
        ++pos;
        return kReplacementCharacter;
    }
    uint32_t cp = c & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        unsigned char d = byte(pos + i);
        if ((d & 0xC0) != 0x80) {
            // Only one byte is skipped, so a valid character starting inside the broken sequence
            // is still read.
            ++pos;
            return kReplacementCharacter;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, surrogates and values past the Unicode range. The bytes C0 80 decode
    // to 0, below the 0x80 a two-byte form must reach.
    if (cp < kSmallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacementCharacter;
    }
    pos += len;
    return cp;
}

size_t collect_codepoints(std::string_view text, std::set<uint32_t>& out) {
    size_t added = 0;
    // The loop ends because next_codepoint moves at least one byte while text is left.
    for (size_t pos = 0; pos < text.size();)
        if (out.insert(next_codepoint(text, pos)).second) ++added;
    return added;
}

std::set<uint32_t> base_codepoints() {
    std::set<uint32_t> s;
    for (uint32_t c = 0x20; c <= 0x7E; ++c) s.insert(c);
    for (uint32_t c = 0xA0; c <= 0x17F; ++c) s.insert(c);  // Latin-1 and Latin Extended-A: ç ğ ı İ ö ş ü
    for (uint32_t c = 0x2010; c <= 0x2027; ++c) s.insert(c);  // dashes, quotes, bullet, ellipsis
    for (uint32_t c :
         {0x20ACu, 0x2122u, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x25B6u, 0x25C0u, kReplacementCharacter})
        s.insert(c);
    collect_codepoints("到达目的地!", s);  // the route's arrival label
    return s;
}

std::vector<uint16_t> glyph_ranges(const std::set<uint32_t>& codepoints) {
    std::vector<uint16_t> out;
    for (uint32_t c : codepoints) {
        if (c == 0 || c > 0xFFFF) continue;
        // The set is sorted, so a run grows by moving its last value: 41, 42, 43, 50 become the
        // pairs 41-43 and 50-50.
        if (!out.empty() && out.back() + 1u == c)
            out.back() = static_cast<uint16_t>(c);
        else {
            out.push_back(static_cast<uint16_t>(c));
            out.push_back(static_cast<uint16_t>(c));
        }
    }
    out.push_back(0);
    return out;
}

std::vector<std::string_view> wrap_lines(std::string_view text, float max_width,
                                         const std::function<float(uint32_t)>& advance) {
    std::vector<std::string_view> lines;
    auto push = [&](size_t from, size_t to) {
        while (to > from && text[to - 1] == ' ') --to;
        lines.push_back(text.substr(from, to - from));
    };
    auto width_of = [&](size_t from, size_t to) {
        float w = 0;
        for (size_t p = from; p < to;) w += advance(next_codepoint(text, p));
        return w;
    };
    const bool wrap = std::isfinite(max_width) && max_width > 0;
    size_t start = 0;
    size_t space = std::string_view::npos;  // the last space of the line
    float width = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t at = pos;
        uint32_t cp = next_codepoint(text, pos);
        if (cp == '\n') {
            push(start, at);
            start = pos;
            space = std::string_view::npos;
            width = 0;
            continue;
        }
        float a = advance(cp);
        if (cp == ' ') {
            space = at;
        } else if (wrap && at > start && width + a > max_width) {
            // With one unit per character and a width of 4, "aa bb cc" overflows at the second b:
            // "aa" is pushed and the line restarts at the first b. The at > start test keeps a too
            // wide first character from pushing empty lines forever.
            size_t next = at;
            if (space != std::string_view::npos) {
                push(start, space);
                next = space + 1;
                while (next < at && text[next] == ' ') ++next;
            } else {
                push(start, at);
            }
            start = next;
            space = std::string_view::npos;
            // Characters between the break and the current one already belong to the new line, so
            // their width is measured again before the current one is added.
            width = width_of(start, at);
        }
        width += a;
    }
    // A text ending in '\n' gets a last empty line, while an empty text gets no line.
    if (start < text.size() || (!text.empty() && text.back() == '\n')) push(start, text.size());
    return lines;
}

}  // namespace citybus
