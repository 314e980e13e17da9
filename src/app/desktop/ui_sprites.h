#pragma once
// The built-in pictures an Image names by its `sprite`, drawn as simple vector shapes stretched over
// the image's rectangle in its tint. "" and names not in the table draw a plain rectangle. To add a
// picture, add a drawing function and its name to the table in ui_sprites.cpp.

#include <imgui.h>

#include <string_view>
#include <vector>

namespace citybus {

// Draws the picture `name` over [min, max] in `color`. Returns false (and draws a plain rectangle)
// for a name the table does not know.
bool draw_sprite(ImDrawList& list, std::string_view name, ImVec2 min, ImVec2 max, ImU32 color);
bool is_builtin_sprite(std::string_view name);
std::vector<std::string_view> builtin_sprite_names();

}  // namespace citybus
