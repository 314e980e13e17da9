#include "navigation/line_way_point.h"

namespace citybus {

CITYBUS_COMPONENT(LineWayPoint);

void LineWayPoint::describe(Describe<LineWayPoint>& d) {
    d.field("CheckPoints", &LineWayPoint::CheckPoints)
        .field("linecode", &LineWayPoint::linecode)
        .field("CheckPointVectors", &LineWayPoint::CheckPointVectors);
}

void LineWayPoint::Start() {
    linecode = get_component<LineRenderer>();
    CheckPointVectors.resize(CheckPoints.size());
    if (!linecode) {
        log_line("LineWayPoint on '" + object().name() +
                 "': no line renderer on its object; nothing is drawn");
        return;
    }
    linecode->set_position_count(static_cast<int>(CheckPoints.size()));
    linecode->useWorldSpace = true;
    linecode->widthMultiplier = kWidthMultiplier;
}

void LineWayPoint::FixedUpdate() {
    LineRenderer* line = linecode.get();
    for (size_t i = 0; i < CheckPoints.size(); ++i) {
        SceneObject* point = CheckPoints[i].get();
        if (!point) continue;  // the stop has not written this entry yet
        // Relative to the parent, as the stop point and the bus stand at the top of the scene.
        const Vec3 p = point->local_position();
        if (i < CheckPointVectors.size()) CheckPointVectors[i] = p;
        if (line && static_cast<int>(i) < line->position_count())
            line->set_position(static_cast<int>(i), {p.x, p.y + kHeightOffset, p.z});
    }
}

}  // namespace citybus
