#pragma once
// Small builders for the kits' own screens (the advert panel, the banner strip, the review dialog):
// plain UI objects on a canvas of their own that outlives scene loads, drawn by the desktop like
// any other canvas.

#include <string>

#include "platform/ui/ui.h"

namespace citybus::overlay {

// A canvas root kept across scene loads; it is live at once.
SceneObject& canvas(const std::string& name, int sort_order);
Image& image(SceneObject& parent, const std::string& name, const char* anchor, float x, float y, float w,
             float h, Color color, const std::string& sprite = "");
Text& text(SceneObject& parent, const std::string& name, const std::string& content, const char* anchor,
           float x, float y, float w, float h, float size, Color color = Color::white());
// A button with a caption; clicking it runs `op` on `target`.
Button& button(SceneObject& parent, const std::string& name, const std::string& caption, const char* anchor,
               float x, float y, float w, float h, Color color, Component& target, const std::string& op);

}  // namespace citybus::overlay
