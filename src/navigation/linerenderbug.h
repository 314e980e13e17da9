#pragma once
#include <vector>

#include "platform/engine.h"

namespace citybus {

class MissionSystem;

// Watchdog of the route line: when its first two route points stay at x = 0 for 5 s during a job,
// the line has stopped being refreshed, and a fresh route-line object replaces it.
class Linerenderbug : public Behaviour<Linerenderbug> {
public:
    Ref<SceneObject> linerendertemplate;
    Vec3 startlinerenderposition{0};
    Ref<SceneObject> selectlinerender;
    std::vector<Vec3> lindevector{Vec3{0}, Vec3{0}};
    Ref<MissionSystem> missioncode;
    float gerisay = kStall;

    static constexpr float kStall = 5;

    static void describe(Describe<Linerenderbug>& d);
    void Start() override;
    void FixedUpdate() override;

private:
    void rebuild();
};

}  // namespace citybus
