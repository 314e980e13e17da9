/*
 * Prepares the bus once, in Start: the saved choice is checked, the bus is switched on and posed,
 * and then its navigation object, the traffic pool and the mission board follow. Other code reads
 * the result from Selectcar.
 */
#include "missions/car_manager.h"

#include "missions/bus_parts.h"
#include "missions/mission_system.h"
#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(CarManager);

void CarManager::describe(Describe<CarManager>& d) {
    d.field("Cars", &CarManager::Cars)
        .field("spawnpoints", &CarManager::spawnpoints)
        .field("Selectcar", &CarManager::Selectcar)
        .field("navmesh", &CarManager::navmesh)
        .field("missioncode", &CarManager::missioncode)
        .hidden("startpoint", &CarManager::startpoint)
        .field("trafficpool", &CarManager::trafficpool);
}

void CarManager::Start() {
    int b = engine().save().get_int(keys::carpref);
    // With four buses, a saved 7 or -1 falls back to bus 0, as does an empty slot. If slot 0 is
    // empty too, Start ends with Selectcar untouched.
    if (b < 0 || static_cast<size_t>(b) >= Cars.size() || !Cars[b]) {
        log_line("CarManager: \"carpref\" " + std::to_string(b) + " is no bus of this scene (" +
                 std::to_string(Cars.size()) + " buses); bus 0 is used");
        b = 0;
        if (Cars.empty() || !Cars[0]) {
            log_line("CarManager: the scene has no bus");
            return;
        }
    }
    Selectcar = Cars[b];
    // The navigation list may be shorter than the bus list; the empty reference then makes both
    // show calls do nothing.
    Ref<SceneObject> nav = static_cast<size_t>(b) < navmesh.size() ? navmesh[b] : Ref<SceneObject>();
    show(nav, false);
    startpoint = engine().random().range(0, static_cast<int>(spawnpoints.size()));
    for (auto& car : Cars)
        if (car && car != Selectcar) car->set_active(false);
    Selectcar->set_active(true);
    if (static_cast<size_t>(startpoint) < spawnpoints.size() && spawnpoints[startpoint])
        Selectcar->set_pose(spawnpoints[startpoint]->position(), spawnpoints[startpoint]->rotation());
    else
        log_line("CarManager: no start marker to place the bus at");
    // The navigation object comes on again once the bus stands at its marker.
    show(nav, true);
    if (trafficpool) {
        // As a child at local zero, the pool sits on the bus and travels with it.
        trafficpool->set_parent(Selectcar.get(), true);
        trafficpool->set_local_position({0, 0, 0});
    }
    // Only markers 0 to 5 are reported; for a higher one the board keeps its own spawnpoint value.
    if (startpoint >= 0 && startpoint <= 5 && missioncode) missioncode->spawnpoint = startpoint;
    Selectcar->set_parent(nullptr, true);
}

}  // namespace citybus
