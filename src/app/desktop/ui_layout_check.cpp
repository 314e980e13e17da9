/*
 * Finds layout faults by comparing rectangles taken from collect_ui, with no drawing involved.
 * check_layout first turns the items into a list of visible controls, pictures and letter areas,
 * reporting texts too big for their boxes on the way. It then tests that list against the window,
 * and last compares its entries in pairs. The list keeps drawing order, and the pair test relies
 * on it to tell what lies on top. Text sizes come from the caller's extent function, so the result
 * matches the screen only if that function measures as the painter does.
 */
#include "app/desktop/ui_layout_check.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/kits/colorpicker/color_picker.h"

namespace citybus {

namespace {

constexpr float kSeen = 0.05f;  // an element fainter than this shows nothing
constexpr float kSlack = 1.0f;  // window pixels: rounding, not a collision

enum class Role { Control, Text, Picture };

struct Shown {
    const SceneObject* object = nullptr;
    Role role = Role::Picture;
    UiRect rect;  // window pixels; for a text, where its letters are
    const SceneObject* overlay = nullptr;
    size_t drawn = 0;  // its place in the drawing order
};

struct Overlay {
    const SceneObject* root;
    size_t drawn;
};

UiRect intersect(const UiRect& a, const UiRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Strict: an object is not its own ancestor, and a null b gives false.
bool is_ancestor(const SceneObject* a, const SceneObject* b) {
    for (const SceneObject* p = b ? b->parent() : nullptr; p; p = p->parent())
        if (p == a) return true;
    return false;
}

const SceneObject* overlay_of(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (auto* ov = p->get_component<UiOverlay>(); ov && ov->live()) return p;
    return nullptr;
}

// The nearest RectTransform, starting at the object itself, decides the scale; without one it is
// 1.
float text_scale(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (auto* rt = p->get_component<RectTransform>()) return rt->content_scale().y;
    return 1;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t\n") == std::string::npos; }

// Whether anything of the object can be seen: a live picture that is not clear, or a control the
// painter draws itself.
bool draws(const SceneObject& o, const Component* control) {
    if (control &&
        (control->type().is_a(Slider::static_type()) || control->type().is_a(Scrollbar::static_type()) ||
         control->type().is_a(InputField::static_type())))
        return true;
    // Texts are left out because check_layout adds them separately, by their letters. A button
    // therefore counts only through a picture on the same object that is opaque enough to see.
    for (const auto& c : o.components()) {
        if (!c->live() || !c->type().is_a(UiElement::static_type()) || c->type().is_a(Text::static_type()))
            continue;
        if (static_cast<const UiElement&>(*c).color.a > kSeen) return true;
    }
    return false;
}

std::string rect_text(const UiRect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.0f,%.0f %.0fx%.0f)", r.x, r.y, r.w, r.h);
    return buf;
}

}  // namespace

std::string ui_path(const SceneObject& object) {
    std::string path = object.name();
    for (const SceneObject* p = object.parent(); p; p = p->parent()) {
        path = p->name() + "/" + path;
        // The climb stops at the nearest canvas above the object, whose name is the first part of
        // the path.
        if (p->get_component<Canvas>()) break;
    }
    return path;
}

std::string LayoutProblem::text() const {
    switch (kind) {
        case Kind::Overlap:
            return first + " " + rect_text(a) + " and " + second + " " + rect_text(b) + " overlap";
        case Kind::TextOverflow:
            return "the text of " + first + " needs " + rect_text(a) + ", more than its box " + rect_text(b);
        case Kind::OffScreen:
            return first + " " + rect_text(a) + " leaves the window " + rect_text(b);
    }
    return {};
}

std::vector<LayoutProblem> check_layout(const UiView& view, const TextExtent& extent) {
    std::vector<LayoutProblem> problems;
    std::vector<Shown> shown;
    std::vector<Overlay> overlays;
    const UiRect window{0, 0, view.width, view.height};

    const std::vector<UiItem> items = collect_ui(view);
    for (size_t n = 0; n < items.size(); ++n) {
        const UiItem& item = items[n];
        const SceneObject& o = *item.object;
        // Noted before the size test below, so an overlay whose own rectangle is empty still puts
        // earlier elements out of play.
        if (auto* ov = o.get_component<UiOverlay>(); ov && ov->live()) overlays.push_back({&o, n});
        const UiRect visible = item.clipped ? intersect(item.rect, item.clip) : item.rect;
        // An element masked down to a pixel or less in either direction is skipped along with its
        // texts.
        if (visible.w <= kSlack || visible.h <= kSlack) continue;
        const SceneObject* overlay = overlay_of(o);
        Component* control = control_on(o);
        if (auto* picker = o.get_component<ColorPicker>(); picker && picker->live()) control = picker;
        if (draws(o, control))
            shown.push_back({&o, control ? Role::Control : Role::Picture, visible, overlay, n});

        for (Text* t : o.get_components<Text>()) {
            if (!t->live() || blank(t->text) || t->color.a <= kSeen) continue;
            const UiRect& box = item.rect;
            // Font sizes are in reference pixels; the view's scale and the element's own scale
            // bring them to window pixels, the unit of box.
            const float size = t->fontSize * view.scale * text_scale(o);
            const Vec2 need = extent(t->text, size, box.w);
            const bool left = t->alignment.find("left") != std::string::npos;
            const bool right = t->alignment.find("right") != std::string::npos;
            UiRect ink{left    ? box.x
                       : right ? box.x + box.w - need.x
                               : box.x + (box.w - need.x) / 2,
                       box.y + (box.h - need.y) / 2, need.x, need.y};
            // The extent is already wrapped to the box width, so a long text tends to show up here
            // as too high. The unclipped area is tested, since a mask does not make a text fit.
            if (need.x > box.w + kSlack || need.y > box.h + kSlack)
                problems.push_back({LayoutProblem::Kind::TextOverflow, ui_path(o), {}, ink, box});
            if (item.clipped) ink = intersect(ink, item.clip);
            if (ink.w > kSlack && ink.h > kSlack) shown.push_back({&o, Role::Text, ink, overlay, n});
        }
    }

    std::set<const SceneObject*> outside;
    for (const Shown& s : shown) {
        const UiRect in = intersect(s.rect, window);
        // A rectangle at x = 1270, 20 wide, keeps 10 in a window 1280 wide, and 10 + 1 < 20
        // reports it. The insert comes last in the condition, so an object is marked only when it
        // is outside, and its picture and text give one report.
        if ((in.w + kSlack < s.rect.w || in.h + kSlack < s.rect.h) && outside.insert(s.object).second)
            problems.push_back({LayoutProblem::Kind::OffScreen, ui_path(*s.object), {}, s.rect, window});
    }

    for (size_t i = 0; i < shown.size(); ++i) {
        const Shown& a = shown[i];
        // Pictures are skipped only as the earlier of a pair: a picture under a later text is a
        // background, while one drawn after a text is still met as b.
        if (a.role == Role::Picture) continue;
        // A modal panel drawn after `a` (and not holding it) puts it out of play: whatever lies over
        // it then does no harm.
        auto covers = [&](const Overlay& ov) {
            return ov.drawn > a.drawn && ov.root != a.object && !is_ancestor(ov.root, a.object);
        };
        if (std::any_of(overlays.begin(), overlays.end(), covers)) continue;
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const Shown& b = shown[j];
            // Also keeps the picture and the texts of one object from being reported against each
            // other.
            if (a.object == b.object || is_ancestor(a.object, b.object) || is_ancestor(b.object, a.object))
                continue;
            const UiRect both = intersect(a.rect, b.rect);
            if (both.w <= kSlack || both.h <= kSlack) continue;
            problems.push_back(
                {LayoutProblem::Kind::Overlap, ui_path(*a.object), ui_path(*b.object), a.rect, b.rect});
        }
    }
    return problems;
}

}  // namespace citybus
