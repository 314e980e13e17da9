/*
 * Builds UI from code: a root canvas that survives scene loads, then images, texts and buttons
 * placed under it or under one another. Each child goes through rect(), which creates, layers and
 * lays out the object before its component is added.
 */
#include "platform/kits/overlay_ui.h"

namespace citybus::overlay {

namespace {
constexpr int kUiLayer = 5;

SceneObject& rect(SceneObject& parent, const std::string& name, const char* anchor, float x, float y, float w,
                  float h) {
    SceneObject& o = engine().create_object(name, &parent);
    o.set_layer(kUiLayer);
    layout(o, anchor, x, y, w, h);
    return o;
}
}  // namespace

SceneObject& canvas(const std::string& name, int sort_order) {
    Engine& e = engine();
    SceneObject& root = e.create_object(name);
    e.dont_destroy_on_load(root);
    // Made while a scene was being built it is not live yet: switch it into the surviving scene.
    if (!root.active_in_hierarchy()) {
        root.set_active(false);
        root.set_active(true);
    }
    // The root has no parent and so bypasses rect(); its layer and layout are set here instead.
    root.set_layer(kUiLayer);
    root.add_component<Canvas>().sortOrder = sort_order;
    layout(root, "fill", 0, 0, 0, 0);
    return root;
}

Image& image(SceneObject& parent, const std::string& name, const char* anchor, float x, float y, float w,
             float h, Color color, const std::string& sprite) {
    Image& img = rect(parent, name, anchor, x, y, w, h).add_component<Image>();
    img.color = color;
    img.sprite = sprite;
    return img;
}

Text& text(SceneObject& parent, const std::string& name, const std::string& content, const char* anchor,
           float x, float y, float w, float h, float size, Color color) {
    Text& t = rect(parent, name, anchor, x, y, w, h).add_component<Text>();
    t.text = content;
    t.fontSize = size;
    t.color = color;
    // Text lets touches through, so a caption does not block the button beneath it.
    t.raycastTarget = false;
    return t;
}

Button& button(SceneObject& parent, const std::string& name, const std::string& caption, const char* anchor,
               float x, float y, float w, float h, Color color, Component& target, const std::string& op) {
    // The background image and the Button share one object, and the caption is a child filling it.
    // Its font follows the height: a 64-high button gets 28.8.
    Image& bg = image(parent, name, anchor, x, y, w, h, color, "rounded");
    Button& b = bg.object().add_component<Button>();
    text(bg.object(), "Text", caption, "fill", 0, 0, 0, 0, h * 0.45f);
    b.bind(target, op);
    return b;
}

}  // namespace citybus::overlay
