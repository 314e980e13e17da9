#pragma once
#include <vector>

#include "platform/engine.h"
#include "platform/render/line_renderer.h"

namespace citybus {

// The straight guide line from the bus to the pick-up stop: one point per check point, a little below
// each so the line lies on the road rather than at the bus's origin.
class LineWayPoint : public Behaviour<LineWayPoint> {
public:
    std::vector<Ref<SceneObject>> CheckPoints;
    Ref<LineRenderer> linecode;
    std::vector<Vec3> CheckPointVectors;

    static constexpr float kHeightOffset = -0.75f;
    static constexpr float kWidthMultiplier = 4;

    static void describe(Describe<LineWayPoint>& d);
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace citybus
