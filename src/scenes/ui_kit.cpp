/*
 * Builds interface objects from helpers that rest on one another: rect makes a placed object,
 * image and text each add a component to such a rect, and button is an image with a Button on the
 * same object and a caption beneath it. The returned reference lets the caller adjust the result
 * further.
 */
#include "scenes/ui_kit.h"

namespace citybus::ui {

SceneObject& canvas(const std::string& name, int sort_order) {
    SceneObject& o = engine().create_object(name);
    o.add_component<Canvas>().sortOrder = sort_order;
    o.set_layer(5);  // the UI layer
    layout(o, "fill", 0, 0, 0, 0);
    return o;
}

SceneObject& rect(SceneObject& parent, const std::string& name, const char* anchor, float x, float y, float w,
                  float h) {
    SceneObject& o = engine().create_object(name, &parent);
    o.set_layer(5);
    layout(o, anchor, x, y, w, h);
    return o;
}

Image& image(SceneObject& parent, const std::string& name, const char* anchor, float x, float y, float w, float h,
             Color color, const std::string& sprite) {
    Image& img = rect(parent, name, anchor, x, y, w, h).add_component<Image>();
    img.color = color;
    img.sprite = sprite;
    return img;
}

Text& text(SceneObject& parent, const std::string& name, const std::string& content, const char* anchor, float x,
           float y, float w, float h, float size, Color color, const char* alignment) {
    Text& t = rect(parent, name, anchor, x, y, w, h).add_component<Text>();
    t.text = content;
    t.fontSize = size;
    t.color = color;
    t.alignment = alignment;
    // The text takes no pointer hits, so a caption lying over a button leaves the press to the
    // button's image.
    t.raycastTarget = false;
    return t;
}

Button& button(SceneObject& parent, const std::string& name, const std::string& caption, const char* anchor,
               float x, float y, float w, float h, Color color, float font) {
    Image& bg = image(parent, name, anchor, x, y, w, h, color);
    Button& b = bg.object().add_component<Button>();
    // Parented to the background's object, the caption moves and hides together with the button.
    text(bg.object(), "Text", caption, "fill", 0, 0, 0, 0, font);
    return b;
}

}  // namespace citybus::ui
