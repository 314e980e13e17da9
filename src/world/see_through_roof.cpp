/*
 * Hides the roof's renderers while the straight line from the main camera to a point above the
 * player's bus meets the roof's box. The test is done in the roof's own frame, so it also holds
 * for a turned roof. With no camera or no bus, the roof is drawn.
 */
#include "world/see_through_roof.h"

#include <algorithm>
#include <cmath>

#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"

namespace citybus {

CITYBUS_COMPONENT(SeeThroughRoof);

void SeeThroughRoof::describe(Describe<SeeThroughRoof>& d) {
    d.field("renderers", &SeeThroughRoof::renderers)
        .field("halfsize", &SeeThroughRoof::halfsize)
        .field("bustop", &SeeThroughRoof::bustop);
}

bool SeeThroughRoof::blocks(const Vec3& from, const Vec3& to) const {
    const Vec3 a = object().inverse_transform_point(from);
    const Vec3 b = object().inverse_transform_point(to);
    const Vec3 d = b - a;
    // t runs from 0 at the first point to 1 at the second. The span t0 to t1 is what lies within
    // the axes tested so far, so a box beyond either end does not count.
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        // The line runs almost parallel to these two faces, so dividing by d is avoided; it is
        // enough that the start lies between them.
        if (std::abs(d[i]) < 1e-6f) {
            if (a[i] < -halfsize[i] || a[i] > halfsize[i]) return false;
            continue;
        }
        // With a half size of 1 and a line from 5 to -5, this gives 0.6 and 0.4, swapped below so
        // that near is the entry and far the exit.
        float near = (-halfsize[i] - a[i]) / d[i], far = (halfsize[i] - a[i]) / d[i];
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1) return false;
    }
    return true;
}

void SeeThroughRoof::Update() {
    SceneObject* camera = engine().find_with_tag("MainCamera");
    VehicleController* bus = VehicleSceneManager::player_vehicle();
    const bool hidden =
        camera && bus && blocks(camera->position(), bus->object().position() + Vec3(0, bustop, 0));
    // A renderer is touched only when its state has to change.
    for (const Ref<MeshRenderer>& r : renderers)
        if (r && r->enabled() == hidden) r->set_enabled(!hidden);
}

}  // namespace citybus
