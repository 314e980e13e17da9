#pragma once
#include "platform/engine.h"

namespace citybus {

class MenuCanvas;
class MissionSystem;

// A task trigger at a mission location: the bus driving in makes the board list the jobs from here
// and opens the board, holding the bus in place.
class TaskStart : public Behaviour<TaskStart> {
public:
    Ref<MenuCanvas> canvascode;
    Ref<MissionSystem> missioncode;
    int SetSpawnPoint = 0;

    static void describe(Describe<TaskStart>& d);
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace citybus
