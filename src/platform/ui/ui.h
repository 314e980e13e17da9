#pragma once
// The user interface as plain data: canvases, rectangles, texts, images, buttons, sliders, scroll
// bars, raw images and input fields. The desktop front end draws them and turns clicks and touches
// into the same calls the headless script makes.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace citybus {

// An operation bound to a UI event (a button's click, a slider's change, ...).
struct UiBinding {
    Ref<Component> target;
    std::string op;
};
void run_bindings(const std::vector<UiBinding>& bindings);

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;  // pixels from the top-left of the screen
    bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// Root of a UI tree, laid out on a 1280 x 720 reference screen and scaled to the window.
class Canvas : public Behaviour<Canvas> {
public:
    int sortOrder = 0;
    static constexpr float kReferenceWidth = 1280;
    static constexpr float kReferenceHeight = 720;
    static void describe(Describe<Canvas>& d);
    // Screen pixels per reference pixel on a screen of `width` x `height`: the smaller of the two
    // ratios, so the whole 1280 x 720 layout fits on any shape of screen; the canvas then takes the
    // screen's shape and the longer side gets the room to spare.
    static float scale_for(float width, float height);
};

// Where an element sits inside its parent's rectangle: anchors are fractions of the parent, the
// offsets are reference pixels, y grows downwards. The object's local scale (x and y) grows or shrinks
// the element about its pivot, and everything inside it with it.
class RectTransform : public Behaviour<RectTransform> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    static void describe(Describe<RectTransform>& d);
    // The element's rectangle in reference pixels, from its chain of parents.
    UiRect rect() const;
    // The same layout over a root of another size: the desktop canvas keeps the reference height and
    // width in balance but takes the window's shape, so corner-anchored elements stay in the corners.
    UiRect rect_in(const UiRect& root) const;
    // Where the element lies on a screen of that size in pixels (from the top-left), as the desktop
    // canvas scales it.
    UiRect screen_rect(float screen_width, float screen_height) const;
    // How much bigger than its reference size the element's content is drawn: the product of the
    // local scales of it and its parents (x and y).
    Vec2 content_scale() const;
};

// Places `object` in its parent: a rectangle at (x, y) of size (w, h) in reference pixels, measured
// from the parent's corner named by `anchor` ("tl", "t", "tr", "l", "c", "r", "bl", "b", "br"), or
// stretched over the parent with "fill".
RectTransform& layout(SceneObject& object, const char* anchor, float x, float y, float w, float h);

// Base of the elements that draw something.
class UiElement : public AbstractBehaviour<UiElement> {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    static void describe(Describe<UiElement>& d);
};

class Text : public Behaviour<Text, UiElement> {
public:
    std::string text;
    float fontSize = 24;
    std::string alignment = "center";  // left, center, right
    static void describe(Describe<Text>& d);
};

class Image : public Behaviour<Image, UiElement> {
public:
    std::string sprite;   // name of a built-in picture ("" draws a plain rectangle)
    bool filled = false;  // drawn only up to fillAmount, left to right
    float fillAmount = 1;
    static void describe(Describe<Image>& d);
};

class RawImage : public Behaviour<RawImage, UiElement> {
public:
    std::string texture;  // a texture the platform holds by name (downloaded icon, video frame)
    static void describe(Describe<RawImage>& d);
};

class Button : public Behaviour<Button> {
public:
    bool interactable = true;
    std::vector<UiBinding> onClick;
    std::vector<UiBinding> onDown;  // pointer pressed on the button
    std::vector<UiBinding> onUp;    // pointer released
    static void describe(Describe<Button>& d);
    // A player's click: runs the bound operations only if the button is live, interactable and the
    // UI takes input. Returns whether it ran them.
    bool click();
    bool accepts_input() const;
    Button& bind(Component& target, std::string op) {
        onClick.push_back({Ref<Component>(target), std::move(op)});
        return *this;
    }
};

class Slider : public Behaviour<Slider> {
public:
    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<UiBinding> onValueChanged;
    static void describe(Describe<Slider>& d);
    void set_value(float v);  // clamps and runs onValueChanged when it changes
};

class Scrollbar : public Behaviour<Scrollbar> {
public:
    float value = 0;
    float size = 0.2f;
    bool interactable = true;
    std::vector<UiBinding> onValueChanged;
    static void describe(Describe<Scrollbar>& d);
    void set_value(float v);
};

class InputField : public Behaviour<InputField> {
public:
    std::string text;
    int characterLimit = 0;  // 0: no limit
    bool interactable = true;
    std::vector<UiBinding> onEndEdit;
    static void describe(Describe<InputField>& d);
    // Typing: keeps at most characterLimit characters (UTF-8 aware) and runs onEndEdit.
    void submit(const std::string& typed);
};

// Moves its content (a child laid out from its left or top edge) with a scroll bar: value 0 shows the
// start of the content, 1 its end. The bar's handle shows how much of the content is in view.
class ScrollRect : public Behaviour<ScrollRect> {
public:
    Ref<SceneObject> content;
    Ref<Scrollbar> scrollbar;
    bool horizontal = true;  // false: scrolls down
    static void describe(Describe<ScrollRect>& d);
    void Update() override;
    // Places the content for the bar's value now.
    void place();
};

// Shows the elements inside it only within its own rectangle: what lies outside is neither drawn
// nor clicked.
class Mask : public Behaviour<Mask> {
public:
    static void describe(Describe<Mask>& d);
};

// Marks a panel laid over the rest of the screen on purpose: a modal panel, the loading screen, a
// full-screen advert. While it shows, what lies under it is out of play, so the layout check does not
// count the panel's overlap with what was drawn before it (its own elements must still keep clear of
// each other and of the screen's edges).
class UiOverlay : public Behaviour<UiOverlay> {
public:
    static void describe(Describe<UiOverlay>& d);
};

// The UI's input-event object: while none is live, no button reacts to a click.
class EventSystem : public Behaviour<EventSystem> {
public:
    static void describe(Describe<EventSystem>& d);
    static bool input_enabled();
};

}  // namespace citybus
