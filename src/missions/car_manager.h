#pragma once
#include <vector>

#include "platform/engine.h"

namespace citybus {

class MissionSystem;

// Picks the bus chosen in the garage, hides the others, puts it at a randomly drawn start marker
// with its navigation object and the traffic pool, and tells the board where it stands.
class CarManager : public Behaviour<CarManager> {
public:
    std::vector<Ref<SceneObject>> Cars;
    std::vector<Ref<SceneObject>> spawnpoints;
    Ref<SceneObject> Selectcar;
    std::vector<Ref<SceneObject>> navmesh;
    Ref<MissionSystem> missioncode;

private:
    int startpoint = 0;

public:
    Ref<SceneObject> trafficpool;

    static void describe(Describe<CarManager>& d);
    void Start() override;
};

}  // namespace citybus
