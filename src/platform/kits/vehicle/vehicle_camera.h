#pragma once
// The vehicle kit's chase camera. It moves its own scene object (the renderer's Camera copies the
// pose and `fieldOfView`). Two views, cycled by changeCamera() (the camera button): the third-person view
// behind and above the vehicle, and the hood (in-cab) view at the vehicle's hoodCameraPoint, while
// which `hoodView` is set. Dragging the TouchDrag area orbits the view; the orbit eases back behind
// the vehicle a second after the drag once it drives. The field of view widens from tpsMinFov to
// tpsMaxFov with speed.

#include "platform/engine.h"
#include "platform/math.h"

namespace citybus {

class TouchDrag;

class VehicleCamera : public Behaviour<VehicleCamera> {
public:
    Ref<SceneObject> target;  // the followed vehicle; unset: the scene's player vehicle
    float tpsDistance = 14;   // m behind the pivot
    float tpsHeight = 3.5f;   // m, pivot above the vehicle's origin
    float tpsPitch = 8;       // degrees looking down
    float tpsMinFov = 50;
    float tpsMaxFov = 70;
    Vec3 tpsStartRotation{0, 0, 0};  // degrees (pitch, heading from the vehicle's, roll) taken at reset()
    float tpsRotationDamping = 3;    // how fast the view swings round behind a turning vehicle
    float hoodOffsetX = 0;           // m, moves the hood view sideways from the vehicle's hoodCameraPoint
    float hoodOffsetY = 0;           // m, up
    float hoodFieldOfView = 65;
    bool hoodView = false;
    float orbitMaxY = 45;          // degrees: highest orbit
    float orbitMinY = -30;         // degrees: lowest orbit
    float orbitSpeed = 0.25f;      // degrees per pixel dragged
    float orbitX = 0;              // degrees, current orbit round the vehicle
    float orbitY = 0;              // degrees, current orbit up (+) or down
    bool trailerAttached = false;  // a trailer is hitched: the third-person view pulls back
    float trailerDistanceFactor = 1.6f;
    Ref<TouchDrag> touchDrag;  // unset: the scene's live TouchDrag
    float fieldOfView = 60;    // degrees, for the renderer

    static void describe(Describe<VehicleCamera>& d);

    // Places the view at its start rotation again, right away.
    void reset();
    void changeCamera();
    // The object followed now (target, else the player's vehicle).
    SceneObject* followed() const;

    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    void place(float dt, bool snap);
    float m_yaw = 0;
    float m_idle = 0;
    bool m_placed = false;
    bool m_was_started = false;
};

}  // namespace citybus
