#include "garage/menu_manager.h"
#include "scenes/garage_buskit.h"
#include "scenes/garage_social.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

namespace citybus {

namespace {

// The level list: 20 buttons in a 5 x 4 grid, each with its completed mark.
void build_level_list(SceneObject& canvas, MenuManager& menu) {
    SceneObject& panel = ui::image(canvas, "LevelPanel", "c", 0, 40, 900, 460, ui::kPanel).object();
    ui::text(panel, "Title", "SELECT LEVEL", "t", 0, 16, 600, 48, 36, ui::kAccent);
    for (int k = 0; k < 20; ++k) {
        int row = k / 5, col = k % 5;
        float x = 40 + col * 168.0f, y = 90 + row * 88.0f;
        Button& b = ui::button(panel, "Level" + std::to_string(k + 1), std::to_string(k + 1), "tl", x, y, 148, 72);
        b.bind(menu, "level" + std::to_string(k + 1) + "ac");
        menu.levels.push_back(b);
        Image& mark = ui::image(b.object(), "Completed", "tr", 4, 4, 24, 24, {0.2f, 0.85f, 0.3f, 1}, "check");
        mark.object().set_active(false);
        menu.levelcompleted.push_back(mark.object());
    }
}

}  // namespace

BuildSteps build_garage_scene() {
    Engine& e = engine();
    SceneObject& manager = e.create_object("MenuManager");
    auto& menu = manager.add_component<MenuManager>();
    e.create_object("EventSystem").add_component<EventSystem>();
    co_yield 0.3f;

    SceneObject& canvas = ui::canvas("GarageCanvas");
    ui::text(canvas, "Title", "CITY BUS GARAGE", "t", 0, 20, 800, 60, 44, ui::kAccent);
    build_level_list(canvas, menu);
    build_garage_camera();
    build_garage_social();
    co_yield 1.0f;
}

}  // namespace citybus
