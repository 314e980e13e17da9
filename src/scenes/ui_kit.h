#pragma once
// Small helpers for building the scenes' user interface in code.

#include <string>

#include "platform/ui/ui.h"

namespace citybus::ui {

inline const Color kPanel{0.08f, 0.1f, 0.14f, 0.88f};
inline const Color kButton{0.18f, 0.42f, 0.78f, 1};
inline const Color kAccent{1, 0.78f, 0.1f, 1};

SceneObject& canvas(const std::string& name, int sort_order = 0);
// A rectangle placed as layout() does; with a colour it draws as a plain image.
SceneObject& rect(SceneObject& parent, const std::string& name, const char* anchor, float x, float y, float w,
                  float h);
Image& image(SceneObject& parent, const std::string& name, const char* anchor, float x, float y, float w, float h,
             Color color, const std::string& sprite = "");
Text& text(SceneObject& parent, const std::string& name, const std::string& content, const char* anchor, float x,
           float y, float w, float h, float size = 24, Color color = Color::white(),
           const char* alignment = "center");
// A button with a background image and a caption child named "Text".
Button& button(SceneObject& parent, const std::string& name, const std::string& caption, const char* anchor,
               float x, float y, float w, float h, Color color = kButton, float font = 24);

}  // namespace citybus::ui
