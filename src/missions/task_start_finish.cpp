/*
 * The bus body entering writes the spawn number and then asks the mission system for a refresh, in
 * that order; unlike TaskStart it touches no canvas and does not hold the bus.
 */
#include "missions/task_start_finish.h"

#include "missions/bus_parts.h"
#include "missions/mission_system.h"

namespace citybus {

CITYBUS_COMPONENT(TaskStartFinish);

void TaskStartFinish::describe(Describe<TaskStartFinish>& d) {
    d.field("missioncode", &TaskStartFinish::missioncode)
        .field("SetSpawnPoint", &TaskStartFinish::SetSpawnPoint);
}

void TaskStartFinish::Start() { missioncode = engine().find<MissionSystem>(); }

void TaskStartFinish::OnTriggerEnter(Collider& other) {
    if (!is_bus_body(other) || !missioncode) return;
    missioncode->spawnpoint = SetSpawnPoint;
    missioncode->trailerspawnselect();
}

}  // namespace citybus
