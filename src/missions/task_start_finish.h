#pragma once
#include "platform/engine.h"

namespace citybus {

class MissionSystem;

// A task trigger that only tells the board where the bus is and refreshes its list.
class TaskStartFinish : public Behaviour<TaskStartFinish> {
public:
    Ref<MissionSystem> missioncode;
    int SetSpawnPoint = 0;

    static void describe(Describe<TaskStartFinish>& d);
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace citybus
