#pragma once
#include <vector>

#include "platform/engine.h"
#include "platform/render/line_renderer.h"

namespace citybus {

// A pump's hose: a line through its segments, the nozzle (the last segment) reaching for the bus's
// nearer filler cap while filling and going back to its rest at the pump otherwise.
class ropesystem : public Behaviour<ropesystem> {
public:
    std::vector<Ref<SceneObject>> ropeparts;  // pump end first, nozzle last
    Ref<LineRenderer> linecode;
    std::vector<Vec3> ropevectors;
    bool active = false;
    // The bus's filler caps "fuelcube" and "fuelcube2".
    std::vector<Ref<SceneObject>> depo = std::vector<Ref<SceneObject>>(2);
    Ref<SceneObject> kafabaslangic;
    Ref<SceneObject> selectdepo;

    // How fast the nozzle closes in on its goal, per second (lerp factor per step = dt × speed).
    static constexpr float kToBus = 5;
    static constexpr float kToRest = 10;

    static void describe(Describe<ropesystem>& d);
    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;

    void depocek();
};

}  // namespace citybus
