/*
 * Lays out UI rectangles and carries out what the controls do. A rectangle is worked out on demand
 * by walking up the parents, in reference units with y growing downwards, and is scaled to pixels
 * only at the end. Controls store their new state first and then run their bindings, which call
 * operations by name on other components, so a handler reads the new value. Buttons also need a
 * live EventSystem before they accept a click.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

namespace citybus {

CITYBUS_COMPONENT(Canvas);
CITYBUS_COMPONENT(UiOverlay);
CITYBUS_COMPONENT(RectTransform);
CITYBUS_COMPONENT(UiElement);
CITYBUS_COMPONENT(Text);
CITYBUS_COMPONENT(Image);
CITYBUS_COMPONENT(RawImage);
CITYBUS_COMPONENT(Button);
CITYBUS_COMPONENT(Slider);
CITYBUS_COMPONENT(Scrollbar);
CITYBUS_COMPONENT(InputField);
CITYBUS_COMPONENT(EventSystem);
CITYBUS_COMPONENT(ScrollRect);
CITYBUS_COMPONENT(Mask);

void run_bindings(const std::vector<UiBinding>& bindings) {
    // Copy: an operation may change the list (a panel rebinding its buttons).
    std::vector<UiBinding> copy = bindings;
    for (const auto& b : copy) {
        // The target may have gone, perhaps through an earlier binding in this same list, so it is
        // looked up just before its call.
        Component* c = b.target.get();
        if (!c) continue;
        if (!c->call(b.op)) log_line("UI: " + c->type().name + " has no operation " + b.op);
    }
}

void Canvas::describe(Describe<Canvas>& d) { d.field("sortOrder", &Canvas::sortOrder); }

// Takes the smaller ratio, so the whole reference area fits on the screen. Sizes that are not
// finite or are below 1 count as 1, which keeps the scale above zero for callers that divide by
// it.
float Canvas::scale_for(float width, float height) {
    float w = std::isfinite(width) && width >= 1 ? width : 1;
    float h = std::isfinite(height) && height >= 1 ? height : 1;
    return std::min(w / kReferenceWidth, h / kReferenceHeight);
}

void RectTransform::describe(Describe<RectTransform>&) {}

void UiOverlay::describe(Describe<UiOverlay>&) {}

UiRect RectTransform::rect() const {
    return rect_in({0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight});
}

// Resolves the parent first, then places this rectangle between its anchors. Take a parent 800
// wide at x 0, anchors and pivot at 0.5, sizeDelta 200, offset 10 and local scale 0.5. Both
// anchors fall at 400, the width is 200 * 0.5 = 100, the pivot lands at 410 and the left edge at
// 360.
UiRect RectTransform::rect_in(const UiRect& root) const {
    UiRect parent = root;
    Vec2 k{1, 1};  // the parent's content scale: offsets inside it shrink and grow with it
    if (SceneObject* p = object().parent())
        if (auto* pr = p->get_component<RectTransform>()) {
            parent = pr->rect_in(root);
            k = pr->content_scale();
        }
    float x0 = parent.x + anchorMin.x * parent.w;
    float x1 = parent.x + anchorMax.x * parent.w;
    float y0 = parent.y + anchorMin.y * parent.h;
    float y1 = parent.y + anchorMax.y * parent.h;
    const Vec3 s = object().local_scale();
    // The object's own scale applies to its size but not to its offset, so it grows or shrinks
    // around its pivot.
    float w = ((x1 - x0) + sizeDelta.x * k.x) * s.x;
    float h = ((y1 - y0) + sizeDelta.y * k.y) * s.y;
    float cx = x0 + (x1 - x0) * pivot.x + anchoredPosition.x * k.x;
    float cy = y0 + (y1 - y0) * pivot.y + anchoredPosition.y * k.y;
    return {cx - w * pivot.x, cy - h * pivot.y, w, h};
}

UiRect RectTransform::screen_rect(float screen_width, float screen_height) const {
    const float k = Canvas::scale_for(screen_width, screen_height);
    // The root is the full screen in reference units, not just the reference area, so on a screen
    // of another shape, edge anchors still reach the real edges.
    UiRect r = rect_in({0, 0, screen_width / k, screen_height / k});
    return {r.x * k, r.y * k, r.w * k, r.h * k};
}

Vec2 RectTransform::content_scale() const {
    Vec2 k{1, 1};
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        // The chain ends at the first object without a RectTransform, just as in rect_in, so
        // scales further up don't affect the layout.
        if (!o->get_component<RectTransform>()) break;
        k *= Vec2(o->local_scale());
    }
    return k;
}

RectTransform& layout(SceneObject& object, const char* anchor, float x, float y, float w, float h) {
    auto* rt = object.get_component<RectTransform>();
    if (!rt) rt = &object.add_component<RectTransform>();
    std::string a = anchor;
    // Tested before the letters, since "fill" contains an 'l'. Here w and h are added to the
    // parent's size: x 10 and w -20 in a parent 800 wide give a left edge of 10 and a width of
    // 780.
    if (a == "fill") {
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        return *rt;
    }
    // An axis that no letter names stays centred, so "t" means top centre.
    Vec2 corner{0.5f, 0.5f};
    if (a.find('l') != std::string::npos) corner.x = 0;
    if (a.find('r') != std::string::npos) corner.x = 1;
    if (a.find('t') != std::string::npos) corner.y = 0;
    if (a.find('b') != std::string::npos) corner.y = 1;
    rt->anchorMin = rt->anchorMax = corner;
    rt->pivot = corner;
    // Offsets run inwards from the named corner.
    rt->anchoredPosition = {corner.x == 1 ? -x : x, corner.y == 1 ? -y : y};
    rt->sizeDelta = {w, h};
    return *rt;
}

void UiElement::describe(Describe<UiElement>& d) {
    d.field("color", &UiElement::color).field("raycastTarget", &UiElement::raycastTarget);
}

void Text::describe(Describe<Text>& d) {
    d.field("text", &Text::text).field("fontSize", &Text::fontSize).field("alignment", &Text::alignment);
}

void Image::describe(Describe<Image>& d) {
    d.field("sprite", &Image::sprite).field("filled", &Image::filled).field("fillAmount", &Image::fillAmount);
}

void RawImage::describe(Describe<RawImage>& d) { d.field("texture", &RawImage::texture); }

void Button::describe(Describe<Button>& d) { d.field("interactable", &Button::interactable); }

bool Button::accepts_input() const { return live() && interactable && EventSystem::input_enabled(); }

// Returns true once the click is accepted, even if no binding is set or an operation isn't found.
bool Button::click() {
    if (!accepts_input()) return false;
    run_bindings(onClick);
    return true;
}

void Slider::describe(Describe<Slider>& d) {
    d.field("value", &Slider::value)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("interactable", &Slider::interactable);
}

void Slider::set_value(float v) {
    v = std::clamp(v, minValue, maxValue);
    if (wholeNumbers) v = std::round(v);
    // An unchanged value runs no bindings, which also ends the loop when two controls set each
    // other to the same value.
    if (v == value) return;
    value = v;
    run_bindings(onValueChanged);
}

void Scrollbar::describe(Describe<Scrollbar>& d) {
    d.field("value", &Scrollbar::value)
        .field("size", &Scrollbar::size)
        .field("interactable", &Scrollbar::interactable);
}

void Scrollbar::set_value(float v) {
    v = clamp01(v);
    if (v == value) return;
    value = v;
    run_bindings(onValueChanged);
}

void InputField::describe(Describe<InputField>& d) {
    d.field("text", &InputField::text)
        .field("characterLimit", &InputField::characterLimit)
        .field("interactable", &InputField::interactable);
}

void InputField::submit(const std::string& typed) {
    std::string t = typed;
    // A limit of 0 or less means no limit.
    if (characterLimit > 0) {
        // Cut at a character boundary, never inside a UTF-8 sequence.
        int chars = 0;
        size_t i = 0;
        while (i < t.size() && chars < characterLimit) {
            unsigned char c = t[i];
            // The lead byte gives the sequence length; a stray byte counts as one character. With
            // a limit of 2, "añb" takes 1 + 2 bytes and is cut to "añ".
            size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
            i += len;
            ++chars;
        }
        t = t.substr(0, std::min(i, t.size()));
    }
    text = t;
    run_bindings(onEndEdit);
}

void EventSystem::describe(Describe<EventSystem>&) {}

void ScrollRect::describe(Describe<ScrollRect>& d) {
    d.field("content", &ScrollRect::content)
        .field("scrollbar", &ScrollRect::scrollbar)
        .field("horizontal", &ScrollRect::horizontal)
        .op("place", &ScrollRect::place);
}

// Placed anew on each update, so changes to the bar, the view or the content's size are picked up
// without a binding.
void ScrollRect::Update() { place(); }

void ScrollRect::place() {
    SceneObject* c = content.get();
    auto* view = get_component<RectTransform>();
    auto* rt = c ? c->get_component<RectTransform>() : nullptr;
    if (!view || !rt) return;
    const UiRect v = view->rect(), r = rt->rect();
    const Vec2 k = view->content_scale();
    const float along_view = horizontal ? v.w : v.h, along_content = horizontal ? r.w : r.h;
    const float scale = horizontal ? k.x : k.y;
    // The rectangles include the content scale, but rect_in multiplies anchoredPosition by it
    // again, so it is divided out here. A view of 300 and content of 500 at scale 1 overflow by
    // 200: a vertical bar at 1 gives offset 0, and at 0 gives -200.
    const float overflow = scale > 0 ? std::max(0.0f, along_content - along_view) / scale : 0;
    Scrollbar* bar = scrollbar.get();
    const float value = bar ? clamp01(bar->value) : 0;
    if (horizontal)
        rt->anchoredPosition.x = -value * overflow;
    else
        rt->anchoredPosition.y = -(1 - value) * overflow;  // a vertical bar runs bottom to top
    // The handle shows the visible share, 300 / 500 = 0.6 in that case, and 1 when everything
    // fits.
    if (bar && along_content > 0) bar->size = clamp01(along_view / along_content);
}

void Mask::describe(Describe<Mask>&) {}

// One live EventSystem is enough; with none, buttons refuse clicks.
bool EventSystem::input_enabled() {
    for (Component* c : engine().components_of(EventSystem::static_type()))
        if (c->live()) return true;
    return false;
}

}  // namespace citybus
