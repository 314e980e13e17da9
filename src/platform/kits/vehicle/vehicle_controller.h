#pragma once
// The vehicle kit's driving model, one per bus, on the object that carries the Rigidbody. Every fixed
// step it reads the driver's demand (the player's controls while it is the scene's active vehicle, or
// what drive() handed it), runs the engine, the automatic gearbox and the brakes, and sets the
// WheelColliders' torques and steering; the physics world (btRaycastVehicle) does the rest.
//
// Speed cap: the drive force is held so that the next step cannot pass maxspeed, and above it the
// bus brakes gently (retarder) down to it. A full-throttle bus on the flat settles a hair under
// maxspeed and stays there; lowering maxspeed slows it to the new value.

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/kits/vehicle/vehicle_input.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace citybus {

class VehicleController : public Behaviour<VehicleController> {
public:
    // --- read by the game ---
    float speed = 0;      // km/h, never negative
    float maxspeed = 90;  // km/h, top speed; the bus never goes faster (cruise control lowers it)
    bool engineRunning = false;
    bool canControl = true;       // false: the driver's demand is ignored (garage, held at a stop)
    float steerInput = 0;         // -1..1, the smoothed steering the wheels and the driver figure follow
    float clutchInertia = 0.25f;  // s: how slowly the engine revs follow and the clutch takes up
    float steerSmoothing = 1;     // how slowly steerInput follows the driver (1 quick, 2 slower)
    bool lowBeam = false;
    float maxEngineTorque = 1200;           // N·m at the peak of the torque curve
    float brakeTorque = 8000;               // N·m per wheel at a full brake pedal
    float steerAngle = 35;                  // degrees of wheel lock at low speed
    float highSpeedSteerAngle = 8;          // degrees of wheel lock at highSpeedSteerAngleAtSpeed and above
    float highSpeedSteerAngleAtSpeed = 80;  // km/h
    // --- this step's inputs after the reverse logic (brake pedal drives backwards once stopped) ---
    float throttleInput = 0;   // 0..1
    float brakeInput = 0;      // 0..1
    float handbrakeInput = 0;  // 0..1
    float fuelInput = 0;       // 0..1: what the engine is given after the speed cap; 0 while it is off
    // --- engine and gearbox ---
    bool runEngineAtAwake = true;
    bool engineStarting = false;  // the start sequence is running
    float engineStartTime = 1;    // s
    float engineRPM = 0;
    float minEngineRPM = 600;
    float maxEngineRPM = 2400;
    int currentGear = 0;  // 0 is first
    bool reversing = false;
    std::vector<float> gearRatios{3.4f, 1.9f, 1.3f, 1.0f, 0.75f};
    float reverseRatio = 3.4f;
    float finalDrive = 4;
    float maxReverseSpeed = 15;     // km/h
    float handbrakeTorque = 20000;  // N·m per rear wheel
    float dragArea = 4.5f;          // drag coefficient × frontal area, m²
    float rollingResistance = 0.008f;
    std::vector<Ref<WheelCollider>> frontWheels;  // steered
    std::vector<Ref<WheelCollider>> rearWheels;   // driven, and held by the handbrake
    // --- points on the bus, in its local space ---
    Vec3 hoodCameraPoint{0, 2.4f, 5.3f};  // the in-cab view
    Vec3 hitchPoint{0, 0.9f, -6.2f};      // where a trailer couples
    // --- engine sound: volume 0..1 and pitch (1 as recorded) follow the revolutions ---
    Ref<AudioSource> engineSound;         // the running engine; played while it runs
    Ref<AudioSource> engineSoundHighOff;  // high revolutions with the throttle closed (engine braking)
    float engineVolume = 0;               // what engineSound is given each step
    float enginePitch = 1;
    float highOffVolume = 0;  // what engineSoundHighOff is given each step
    float highOffPitch = 1;

    static void describe(Describe<VehicleController>& d);

    // Stops a running engine: clears the running flag, the throttle and fuel inputs and any start.
    void stopEngine();
    // Stops a running engine, or starts the start sequence (engineStartTime) on a stopped one.
    void startOrStopEngine();
    // Starts the start sequence if the engine is stopped and not already starting.
    void startEngine();

    // Driving by program (autopilot): from the next fixed step the demand comes from here instead of
    // the player's controls, until release_drive(). Call again whenever the demand changes.
    void drive(const VehicleInput& demand);
    void release_drive();
    bool driven_by_program() const { return m_external; }
    // The demand of the last step, before the reverse logic.
    const VehicleInput& demand() const { return m_demand; }

    // Signed speed along the bus's forward axis, km/h (negative when backing).
    float forward_speed() const { return m_forward_speed; }
    Rigidbody* rigidbody() const { return get_component<Rigidbody>(); }
    // Whether the player's controls drive it: it is the scene's active vehicle.
    bool is_player_vehicle() const;

    void Awake() override;
    void FixedUpdate() override;

private:
    VehicleInput player_demand() const;
    float torque_curve(float rpm) const;
    void update_gearbox(float wheel_rpm, float dt);
    void update_sound(float dt);

    VehicleInput m_demand;
    VehicleInput m_external_demand;
    bool m_external = false;
    float m_start_timer = 0;
    float m_forward_speed = 0;
    float m_shift_timer = 0;
    float m_clutch = 1;
    bool m_reverse_armed = false;
    bool m_sounds_on = false;
    bool m_logged_no_body = false;
};

}  // namespace citybus
