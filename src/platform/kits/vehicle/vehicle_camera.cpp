/*
 * Places a camera object around or inside a followed vehicle once per frame. The input paths all
 * end in place(): Update() calls it with the frame time, while reset() and changeCamera() set the
 * orbit first and then snap the view with no easing. place() takes the drag into orbitX and
 * orbitY, eases m_yaw towards the vehicle's heading, then builds the pose and field of view for
 * the active view. With nothing to follow it leaves the pose alone.
 */
#include "platform/kits/vehicle/vehicle_camera.h"

#include <cmath>

#include "platform/input/input.h"
#include "platform/kits/vehicle/touch_drag.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"

namespace citybus {

CITYBUS_COMPONENT(VehicleCamera);

void VehicleCamera::describe(Describe<VehicleCamera>& d) {
    d.field("target", &VehicleCamera::target)
        .field("tpsDistance", &VehicleCamera::tpsDistance)
        .field("tpsHeight", &VehicleCamera::tpsHeight)
        .field("tpsPitch", &VehicleCamera::tpsPitch)
        .field("tpsMinFov", &VehicleCamera::tpsMinFov)
        .field("tpsMaxFov", &VehicleCamera::tpsMaxFov)
        .field("tpsStartRotation", &VehicleCamera::tpsStartRotation)
        .field("tpsRotationDamping", &VehicleCamera::tpsRotationDamping)
        .field("hoodOffsetX", &VehicleCamera::hoodOffsetX)
        .field("hoodOffsetY", &VehicleCamera::hoodOffsetY)
        .field("hoodFieldOfView", &VehicleCamera::hoodFieldOfView)
        .field("hoodView", &VehicleCamera::hoodView)
        .field("orbitMaxY", &VehicleCamera::orbitMaxY)
        .field("orbitMinY", &VehicleCamera::orbitMinY)
        .field("orbitSpeed", &VehicleCamera::orbitSpeed)
        .field("orbitX", &VehicleCamera::orbitX)
        .field("orbitY", &VehicleCamera::orbitY)
        .field("trailerAttached", &VehicleCamera::trailerAttached)
        .field("trailerDistanceFactor", &VehicleCamera::trailerDistanceFactor)
        .field("touchDrag", &VehicleCamera::touchDrag)
        .field("fieldOfView", &VehicleCamera::fieldOfView)
        .op("reset", &VehicleCamera::reset)
        .op("changeCamera", &VehicleCamera::changeCamera);
}

namespace {
// Compass-like heading in degrees: 0 along +z, 90 along +x. Tilt of the vehicle drops out because
// just x and z are used.
float heading_of(const SceneObject& o) {
    Vec3 f = o.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}
// Brings an angle into -180..180 by removing the nearest whole turns: 190 becomes -170.
float wrap180(float deg) { return std::remainder(deg, 360.0f); }
}  // namespace

SceneObject* VehicleCamera::followed() const {
    if (SceneObject* t = target.get()) return t;
    if (VehicleController* v = VehicleSceneManager::player_vehicle()) return &v->object();
    return nullptr;
}

void VehicleCamera::reset() {
    SceneObject* t = followed();
    float heading = t ? heading_of(*t) : 0;
    // The start rotation is measured from the vehicle's own heading: 0 looks from behind it.
    orbitX = wrap180(tpsStartRotation.y);
    // place() adds tpsPitch back in the third-person view, so it is taken off here to make
    // tpsStartRotation.x the final pitch. With x 0 and tpsPitch 8, orbitY is -8 and the view
    // starts level.
    orbitY = wrap180(tpsStartRotation.x) - tpsPitch;
    m_yaw = heading;
    m_idle = 0;
    place(0, true);
}

void VehicleCamera::changeCamera() {
    hoodView = !hoodView;
    orbitX = orbitY = 0;
    m_idle = 0;
    place(0, true);
}

void VehicleCamera::Start() {
    reset();
    // From now on OnEnable() resets the view; before this, the first reset is left to Start().
    m_was_started = true;
}

// Switched back on (the stops switch the driving camera off while passengers board), the view
// starts again from behind the bus rather than from where it was left.
void VehicleCamera::OnEnable() {
    if (m_was_started) reset();
}

void VehicleCamera::Update() { place(engine().time().delta_time, false); }

void VehicleCamera::place(float dt, bool snap) {
    SceneObject* t = followed();
    if (!t) return;
    auto* vc = t->get_component<VehicleController>();
    float speed = vc ? vc->speed : 0;

    TouchDrag* drag = touchDrag.get();
    if (!drag) drag = engine().find<TouchDrag>();
    bool dragging = drag && drag->pressed && drag->live();
    if (dragging) {
        Vec2 d = drag->drag_delta();
        orbitX = wrap180(orbitX + d.x * orbitSpeed);
        orbitY += d.y * orbitSpeed;
        m_idle = 0;
    } else {
        m_idle += dt;
        // Once the drag is a second old and the vehicle drives, the view swings back behind it.
        if (m_idle > 1 && speed > 5) {
            // Shrinks the orbit by a share that grows with the frame time: at 0.02 s, k is 0.96.
            // The clamp stops a long frame from swinging the orbit past zero to the other side.
            float k = 1 - clamp01(dt * 2);
            orbitX *= k;
            orbitY *= k;
        }
    }
    // std::clamp needs a lower bound no greater than the upper one; the inner min keeps that true
    // even if the two limits are set the wrong way round.
    orbitY = std::clamp(orbitY, std::min(orbitMinY, orbitMaxY), orbitMaxY);

    float heading = heading_of(*t);
    if (snap || !m_placed)
        m_yaw = heading;
    else
        m_yaw = wrap180(m_yaw + wrap180(heading - m_yaw) * clamp01(dt * tpsRotationDamping));
    m_placed = true;

    Vec3 pos;
    Quat rot;
    if (hoodView) {
        Vec3 eye = vc ? vc->hoodCameraPoint : Vec3(0, 1.5f, 0);
        pos = t->transform_point(eye + Vec3(hoodOffsetX, hoodOffsetY, 0));
        // The cab view takes the vehicle's whole rotation and so tilts with it. The third-person
        // view below uses just the heading, which keeps the horizon level on slopes.
        rot = t->rotation() * euler(orbitY, orbitX, 0);
        fieldOfView = hoodFieldOfView;
    } else {
        rot = euler(tpsPitch + orbitY, m_yaw + orbitX, 0);
        float dist = tpsDistance * (trailerAttached ? trailerDistanceFactor : 1.0f);
        Vec3 pivot = t->position() + Vec3(0, tpsHeight, 0);
        pos = pivot - rot * kForward * dist;
        // The view is widest at the vehicle's own maxspeed: with 90, driving at 45 gives 50 + 20 *
        // 0.5 = 60 degrees. A missing controller or a tiny maxspeed falls back to 100 km/h, which
        // also avoids dividing by zero.
        float top = vc && vc->maxspeed > 1 ? vc->maxspeed : 100;
        fieldOfView = tpsMinFov + (tpsMaxFov - tpsMinFov) * clamp01(speed / top);
    }
    object().set_pose(pos, rot);
}

}  // namespace citybus
