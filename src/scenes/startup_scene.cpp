/*
 * Builds the startup scene in a single coroutine step: the scene loader with its loading screen,
 * then an object that carries the garage load and the first-run grant, then the adverts and the
 * promotion record. The loader comes first because the garage load is handed a reference to it.
 */
#include "scenes/advert_object.h"
#include "scenes/scenes.h"
#include "scenes/startup_promotion.h"
#include "scenes/ui_kit.h"
#include "state/load_garage.h"
#include "state/scene_load_managers.h"
#include "state/startparaver.h"

namespace citybus {

// The startup scene: the run's one scene loader with its loading screen, the first-run grant, and
// the garage load.
BuildSteps build_startup_scene() {
    Engine& e = engine();
    SceneObject& loader = e.create_object("SceneLoader");
    auto& manager = loader.add_component<SceneLoadManagers>();

    SceneObject& screen = ui::canvas("LoadScreen", 100);
    // As a child of the loader, the screen is kept along with it when other scenes load.
    screen.set_parent(&loader, false);
    screen.add_component<UiOverlay>();
    ui::image(screen, "Background", "fill", 0, 0, 0, 0, {0.05f, 0.07f, 0.1f, 1});
    ui::text(screen, "Title", "CITY BUS", "c", 0, -120, 800, 120, 72, ui::kAccent);
    ui::text(screen, "Hint", "Loading...", "c", 0, 40, 600, 40, 28);
    ui::image(screen, "BarBack", "c", 0, 100, 700, 28, {0.2f, 0.22f, 0.26f, 1});
    Image& bar = ui::image(screen, "Bar", "c", 0, 100, 700, 28, ui::kAccent);
    bar.filled = true;
    // The bar starts empty; the loader raises fillAmount towards 1 as a scene loads.
    bar.fillAmount = 0;
    manager.LoadScreen = screen;
    manager.progress = bar;

    SceneObject& boot = e.create_object("Startup");
    boot.add_component<LoadGarage>().levelcode = manager;
    boot.add_component<startparaver>();
    build_scene_adverts();
    build_promotion_record();
    co_yield 1.0f;
}

}  // namespace citybus
