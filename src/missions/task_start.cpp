/*
 * The bus body entering passes this location's spawn number to the mission system, then swaps the
 * driving, pause and finish canvases for the mission one. The blur goes on and the bus's position
 * is frozen; nothing in this class undoes either.
 */
#include "missions/task_start.h"

#include "hud/menu_canvas.h"
#include "missions/bus_parts.h"
#include "missions/mission_system.h"
#include "platform/physics/rigidbody.h"

namespace citybus {

CITYBUS_COMPONENT(TaskStart);

void TaskStart::describe(Describe<TaskStart>& d) {
    d.field("canvascode", &TaskStart::canvascode)
        .field("missioncode", &TaskStart::missioncode)
        .field("SetSpawnPoint", &TaskStart::SetSpawnPoint);
}

void TaskStart::Start() {
    canvascode = engine().find<MenuCanvas>();
    missioncode = engine().find<MissionSystem>();
}

void TaskStart::OnTriggerEnter(Collider& other) {
    if (!is_bus_body(other)) return;
    if (missioncode) {
        // The number goes in before the refresh, so the list is made for this place and not for
        // the one visited before.
        missioncode->spawnpoint = SetSpawnPoint;
        missioncode->trailerspawnselect();
    }
    // The two references are checked apart: without a menu the mission system is still updated.
    if (!canvascode) {
        log_line("TaskStart: no in-game menu to open the board on");
        return;
    }
    show(canvascode->drivecanvas, false);
    show(canvascode->pausecanvas, false);
    show(canvascode->finishcanvas, false);
    show(canvascode->missioncanvas, true);
    if (canvascode->blurcode) canvascode->blurcode->set_enabled(true);
    hold_body(canvascode->Player.get(), RigidbodyConstraints::FreezePosition);
}

}  // namespace citybus
