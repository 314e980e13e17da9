/*
 * Assembles the driving scene as a coroutine that yields its loading progress. The city and bus
 * steps fill one shared world first. The builders after the interface take that world or structs
 * returned earlier, so their order follows their arguments.
 */
#include "scenes/gameplay_ads.h"
#include "scenes/gameplay_buskit.h"
#include "scenes/gameplay_controls.h"
#include "scenes/gameplay_fuel.h"
#include "scenes/gameplay_missions.h"
#include "scenes/gameplay_parts.h"
#include "scenes/gameplay_surroundings.h"
#include "scenes/gameplay_ui.h"
#include "scenes/scenes.h"
#include "state/level_manager.h"

namespace citybus {

// The driving scene: the city and the buses, the interface, the jobs, the level layouts.
BuildSteps build_gameplay_scene() {
    // Declared before the steps that write into it, so it outlives them even if the coroutine is
    // destroyed midway.
    GameplayWorld world;
    BuildSteps steps = build_city_and_buses(world);
    while (steps.step()) co_yield 0.9f * steps.progress();

    GamePlayUi ui = build_gameplay_ui();
    co_yield 0.95f;
    // Nothing yields from here until the level list is filled, so all of it runs in one resume.
    GameplayMissions missions = build_gameplay_missions(world, ui);
    GameplayFuel fuel = build_gameplay_fuel(world, ui, missions);
    GameplayBusKit kit = build_gameplay_buskit(world, ui, missions);
    build_gameplay_ads(ui, fuel);
    build_gameplay_surroundings(world, ui, missions);
    build_device_controls(ui, missions, kit);

    SceneObject& levels = engine().create_object("LevelManager");
    auto& manager = levels.add_component<LevelManager>();
    for (const Ref<SceneObject>& level : world.city.levels) manager.levels.push_back(level);
    co_yield 1.0f;
}

}  // namespace citybus
