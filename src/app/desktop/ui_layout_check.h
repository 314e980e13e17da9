#pragma once
// The layout check: looks at the UI on show as rectangles (not pixels) and says where it collides. On
// a window of the view's size it finds
//  - two visible controls or texts that overlap, or a visible picture drawn over one of them;
//  - a text whose letters do not fit its box;
//  - anything visible that leaves the window.
// A text counts by where its letters are drawn, a control or picture by its rectangle, and anything
// inside a Mask only by the part the mask shows. A control or text may lie on its own parents (a
// caption on its button, a button on its panel). A panel declared as a UiOverlay puts what was drawn
// before it out of play, so only what it holds and what comes after it are checked.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop/ui_layout.h"

namespace citybus {

// The widest line and the height of all lines of a text at `size_px` in a box `box_width` wide (the
// painter's UiPainter::text_extent).
using TextExtent = std::function<Vec2(std::string_view text, float size_px, float box_width)>;

struct LayoutProblem {
    enum class Kind { Overlap, TextOverflow, OffScreen };
    Kind kind;
    std::string first;   // path of the object, "Canvas/Panel/Button"
    std::string second;  // the other object of an overlap
    UiRect a, b;         // their rectangles, window pixels
    std::string text() const;
};

std::vector<LayoutProblem> check_layout(const UiView& view, const TextExtent& extent);

// "Canvas/Panel/Button".
std::string ui_path(const SceneObject& object);

}  // namespace citybus
