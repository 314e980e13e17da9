/*
 * Turns one driver demand into wheel torques, steering angles and engine sound, once per fixed
 * step. FixedUpdate() measures the speed, advances a pending engine start, picks the demand and
 * swaps the pedals when reversing. Wheel revolutions then feed the gearbox and the engine, whose
 * torque is cut to respect the speed cap before it reaches the wheels. The order matters: later
 * stages use the gas, gear, clutch and fuel values the earlier ones have just set. The engine and
 * drive() methods just change state that the next step picks up.
 */
#include "platform/kits/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/kits/vehicle/mobile_controls.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"
#include "platform/log.h"

namespace citybus {

CITYBUS_COMPONENT(VehicleController);

namespace {
constexpr float kGravity = 9.81f;
constexpr float kAirDensity = 1.2f;
constexpr float kShiftTime = 0.3f;        // s with the clutch open while the gearbox shifts
constexpr float kCoastBrakeTorque = 150;  // N·m per wheel: engine drag and rolling loss off the gas
constexpr float kRetarderDecel = 2.5f;    // m/s², the most the speed cap brakes with
constexpr float kCapMargin = 0.02f;       // m/s the cap aims below maxspeed
constexpr float kDriveline = 0.9f;        // share of engine torque that reaches the wheels

// Replaces NaN or infinity, so that a bad setting cannot spread into a timer or the steering.
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

void VehicleController::describe(Describe<VehicleController>& d) {
    d.field("speed", &VehicleController::speed)
        .field("maxspeed", &VehicleController::maxspeed)
        .field("engineRunning", &VehicleController::engineRunning)
        .field("canControl", &VehicleController::canControl)
        .field("steerInput", &VehicleController::steerInput)
        .field("clutchInertia", &VehicleController::clutchInertia)
        .field("steerSmoothing", &VehicleController::steerSmoothing)
        .field("lowBeam", &VehicleController::lowBeam)
        .field("maxEngineTorque", &VehicleController::maxEngineTorque)
        .field("brakeTorque", &VehicleController::brakeTorque)
        .field("steerAngle", &VehicleController::steerAngle)
        .field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle)
        .field("highSpeedSteerAngleAtSpeed", &VehicleController::highSpeedSteerAngleAtSpeed)
        .field("throttleInput", &VehicleController::throttleInput)
        .field("brakeInput", &VehicleController::brakeInput)
        .field("handbrakeInput", &VehicleController::handbrakeInput)
        .field("fuelInput", &VehicleController::fuelInput)
        .field("runEngineAtAwake", &VehicleController::runEngineAtAwake)
        .field("engineStarting", &VehicleController::engineStarting)
        .field("engineStartTime", &VehicleController::engineStartTime)
        .field("engineRPM", &VehicleController::engineRPM)
        .field("minEngineRPM", &VehicleController::minEngineRPM)
        .field("maxEngineRPM", &VehicleController::maxEngineRPM)
        .field("currentGear", &VehicleController::currentGear)
        .field("reversing", &VehicleController::reversing)
        .field("gearRatios", &VehicleController::gearRatios)
        .field("reverseRatio", &VehicleController::reverseRatio)
        .field("finalDrive", &VehicleController::finalDrive)
        .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
        .field("handbrakeTorque", &VehicleController::handbrakeTorque)
        .field("dragArea", &VehicleController::dragArea)
        .field("rollingResistance", &VehicleController::rollingResistance)
        .field("frontWheels", &VehicleController::frontWheels)
        .field("rearWheels", &VehicleController::rearWheels)
        .field("hoodCameraPoint", &VehicleController::hoodCameraPoint)
        .field("hitchPoint", &VehicleController::hitchPoint)
        .field("engineSound", &VehicleController::engineSound)
        .field("engineSoundHighOff", &VehicleController::engineSoundHighOff)
        .field("engineVolume", &VehicleController::engineVolume)
        .field("enginePitch", &VehicleController::enginePitch)
        .field("highOffVolume", &VehicleController::highOffVolume)
        .field("highOffPitch", &VehicleController::highOffPitch)
        .op("stopEngine", &VehicleController::stopEngine)
        .op("startOrStopEngine", &VehicleController::startOrStopEngine)
        .op("startEngine", &VehicleController::startEngine);
}

void VehicleController::Awake() {
    if (runEngineAtAwake) engineRunning = true;
    // An engine running at awake skips the start sequence and begins at idle. Its sound is started
    // by the first update_sound(), which sees engineRunning differ from m_sounds_on.
    engineRPM = engineRunning ? minEngineRPM : 0;
}

void VehicleController::stopEngine() {
    engineRunning = false;
    engineStarting = false;
    m_start_timer = 0;
    throttleInput = 0;
    fuelInput = 0;
}

void VehicleController::startEngine() {
    if (engineRunning || engineStarting) return;
    engineStarting = true;
    // A negative time counts as 0, which lets the engine run from the next fixed step; a
    // non-finite one counts as 1 s.
    m_start_timer = std::max(0.0f, finite_or(engineStartTime, 1));
}

void VehicleController::startOrStopEngine() {
    // During the start sequence engineRunning is still false, so this reaches startEngine(), which
    // returns at once: a second press does not cancel the start.
    if (engineRunning)
        stopEngine();
    else
        startEngine();
}

void VehicleController::drive(const VehicleInput& demand) {
    m_external = true;
    m_external_demand = combine(demand, {});
}

void VehicleController::release_drive() {
    m_external = false;
    m_external_demand = {};
}

bool VehicleController::is_player_vehicle() const { return VehicleSceneManager::player_vehicle() == this; }

VehicleInput VehicleController::player_demand() const {
    // Keys and gamepads work these controls too (the game binds them), so this is every device's
    // demand.
    auto* controls = engine().find<MobileControls>();
    return controls ? combine(controls->read(input()), {}) : VehicleInput{};
}

// A diesel's curve, as a share of the peak: full from a third to three quarters of the range.
float VehicleController::torque_curve(float rpm) const {
    float top = std::max(maxEngineRPM, 1.0f);
    float x = rpm / top;
    if (x >= 1) return 0;  // limiter
    // Pulls with 0.7 of the peak from zero revs, and fades to 0.6 just below the limiter. With a
    // maximum of 2400, 2100 rpm gives x = 0.875 and a share of 0.8.
    if (x < 0.33f) return 0.7f + 0.3f * std::max(x, 0.0f) / 0.33f;
    if (x < 0.75f) return 1;
    return 1 - 0.4f * (x - 0.75f) / 0.25f;
}

// Moves at most one gear at a time and waits out m_shift_timer before judging again. FixedUpdate()
// cuts the torque for as long as that timer runs.
void VehicleController::update_gearbox(float wheel_rpm, float dt) {
    int n = static_cast<int>(gearRatios.size());
    // Gear 0 is just a placeholder here: with no forward ratios, or in reverse, FixedUpdate() uses
    // reverseRatio instead.
    if (n == 0 || reversing) {
        currentGear = 0;
        return;
    }
    // Keeps the index valid if gearRatios got shorter or currentGear was set from outside.
    currentGear = std::clamp(currentGear, 0, n - 1);
    if (m_shift_timer > 0) {
        m_shift_timer -= dt;
        return;
    }
    auto revs_in = [&](int g) { return wheel_rpm * gearRatios[g] * finalDrive; };
    float up = 0.8f * maxEngineRPM, down = 0.4f * maxEngineRPM;
    int to = currentGear;
    // The second test in each branch asks whether the new gear would suit the same wheel speed, so
    // the box does not hunt. With the default ratios, first gives way to second above about 141
    // wheel rpm (1920 engine rpm, landing near 1073), and second returns to first below about 126.
    if (currentGear < n - 1 && revs_in(currentGear) > up && revs_in(currentGear + 1) > down * 1.05f)
        to = currentGear + 1;
    else if (currentGear > 0 && revs_in(currentGear) < down && revs_in(currentGear - 1) < up * 0.95f)
        to = currentGear - 1;
    if (to != currentGear) {
        currentGear = to;
        m_shift_timer = kShiftTime;
        // The clutch starts from open and closes gradually once the shift time is over.
        m_clutch = 0;
    }
}

void VehicleController::FixedUpdate() {
    float dt = engine().time().fixed_delta_time;
    Rigidbody* rb = rigidbody();
    // Without a body the whole step is skipped, so a pending engine start waits as well.
    if (!rb) {
        if (!m_logged_no_body) log_line("VehicleController on \"" + object().name() + "\" has no Rigidbody");
        m_logged_no_body = true;
        return;
    }
    // Allows the message to be logged once more if the body is lost again later.
    m_logged_no_body = false;
    SceneObject& o = object();
    Vec3 v = rb->velocity();
    float v_abs = glm::length(v);
    speed = v_abs * 3.6f;
    m_forward_speed = glm::dot(v, o.forward()) * 3.6f;

    if (engineStarting) {
        m_start_timer -= dt;
        if (m_start_timer <= 0) {
            engineStarting = false;
            engineRunning = true;
            engineRPM = std::max(engineRPM, minEngineRPM);
        }
    }

    VehicleInput d =
        m_external ? m_external_demand : (is_player_vehicle() ? player_demand() : VehicleInput{});
    // This clears a program's demand from drive() as well as the player's.
    if (!canControl) d = {};
    m_demand = d;

    // Reverse: at a standstill, a fresh press of the brake pedal drives backwards (a held brake keeps
    // the bus standing); the gas pedal drives forwards again.
    bool standing = std::abs(m_forward_speed) < 1;
    if (standing && d.brake < 0.05f) m_reverse_armed = true;
    if (!standing) m_reverse_armed = false;
    if (!reversing && standing && m_reverse_armed && d.brake > 0.1f && d.throttle < 0.05f) reversing = true;
    // Above walking pace backwards the gas pedal does not end reverse yet: at -5 km/h it acts as
    // the brake through the swap below, and forward drive returns once the bus is slower than 1
    // km/h.
    if (reversing && m_forward_speed > -1 && d.throttle > 0.1f) reversing = false;
    float gas = reversing ? d.brake : d.throttle;
    float brake = reversing ? d.throttle : d.brake;
    throttleInput = gas;
    brakeInput = brake;
    handbrakeInput = d.handbrake;

    // Steering follows the driver, slower with more smoothing, with less lock at speed.
    float follow = clamp01(dt * 8 / std::max(0.05f, finite_or(steerSmoothing, 1)));
    // Closes a share of the gap per step: with a 0.02 s step and steerSmoothing 1 that is 16
    // percent.
    steerInput = std::clamp(steerInput + (d.steer - steerInput) * follow, -1.0f, 1.0f);
    // The lock shrinks in a straight line with speed: from 35 degrees towards 8 at 80 km/h, 40
    // km/h gives 21.5.
    float lock = steerAngle + (highSpeedSteerAngle - steerAngle) *
                                  clamp01(speed / std::max(1.0f, highSpeedSteerAngleAtSpeed));
    for (auto& w : frontWheels)
        if (WheelCollider* wc = w.get()) wc->steerAngle = steerInput * lock;

    // Wheels: the driven ones tell the engine how fast they turn.
    std::vector<WheelCollider*> driven, all;
    for (auto& w : rearWheels)
        if (WheelCollider* wc = w.get()) driven.push_back(wc);
    for (auto& w : frontWheels)
        if (WheelCollider* wc = w.get()) all.push_back(wc);
    all.insert(all.end(), driven.begin(), driven.end());
    // Used when there are no driven wheels; the conversions between force, torque and revolutions
    // below need a radius above zero.
    float radius = 0.5f;
    float wheel_rpm = 0;
    if (!driven.empty()) {
        radius = 0;
        for (WheelCollider* w : driven) {
            radius += std::max(0.05f, w->radius);
            wheel_rpm += std::abs(w->rpm);
        }
        radius /= driven.size();
        wheel_rpm /= driven.size();
    }
    // With no turning reported by driven wheels, their revolutions are worked out from the road
    // speed: 36 km/h is 10 m/s, which on a 0.5 m radius makes about 191 rpm.
    if (driven.empty() || wheel_rpm <= 0)
        wheel_rpm = std::abs(m_forward_speed) / 3.6f / (glm::two_pi<float>() * radius) * 60;

    // Engine and gearbox.
    float wheel_torque = 0;
    if (engineRunning) {
        update_gearbox(wheel_rpm, dt);
        // After a shift the clutch takes clutchInertia seconds to close fully; the floor avoids
        // dividing by zero.
        if (m_shift_timer <= 0) m_clutch = std::min(1.0f, m_clutch + dt / std::max(0.02f, clutchInertia));
        float gear = reversing || gearRatios.empty() ? reverseRatio : gearRatios[currentGear];
        float ratio = gear * finalDrive;
        // Written as a negated test so that NaN is caught too; a ratio of 0 means no drive.
        if (!(ratio > 0) || !std::isfinite(ratio)) ratio = 0;
        fuelInput = gas;
        // The clutch slips below the launch revs, so the engine revs up before the bus moves.
        float launch = minEngineRPM + gas * (0.5f * maxEngineRPM - minEngineRPM);
        // During a shift the revs aim for idle plus up to 30 percent of the range. Otherwise they
        // follow the wheels, but not below the launch revs: 600 with no gas and 1200 at full gas
        // by default.
        float target = m_shift_timer > 0 ? minEngineRPM + gas * 0.3f * (maxEngineRPM - minEngineRPM)
                                         : std::max(wheel_rpm * ratio, launch);
        engineRPM += (target - engineRPM) * clamp01(dt / std::max(0.05f, 0.5f * clutchInertia));
        engineRPM = std::clamp(engineRPM, minEngineRPM, maxEngineRPM);
        float torque = std::max(0.0f, maxEngineTorque) * torque_curve(engineRPM) * fuelInput;
        wheel_torque = m_shift_timer > 0 ? 0 : torque * ratio * m_clutch * kDriveline;
    } else {
        fuelInput = 0;
        engineRPM += (0 - engineRPM) * clamp01(dt * 3);
        // The decay above only creeps towards zero, so the last revolution is cut off.
        if (engineRPM < 1) engineRPM = 0;
    }

    // Drag and rolling resistance.
    float mass = rb->mass > 0 ? rb->mass : 1;
    bool grounded = false;
    for (WheelCollider* w : all) grounded = grounded || w->isGrounded;
    float resist = 0;
    // The force direction comes from dividing by v_abs, so a nearly still bus is left out.
    if (v_abs > 0.05f) {
        resist = 0.5f * kAirDensity * std::max(0.0f, dragArea) * v_abs * v_abs +
                 (grounded ? std::max(0.0f, rollingResistance) * mass * kGravity : 0);
        rb->add_force(-v / v_abs * resist);
    }

    // The speed cap: never more drive than closes half the gap to the cap in this step.
    float cap = std::max(0.0f, (reversing ? std::min(maxReverseSpeed, maxspeed) : maxspeed) / 3.6f);
    float drive_force = wheel_torque / radius;
    // The mass times the speed gap over dt is the force that would close the gap in one step.
    // Adding resist makes up for the drag already applied: once the gap is gone, the allowed force
    // equals the drag and the speed holds.
    float allowed = std::max(0.0f, (cap - kCapMargin - v_abs) * mass / dt * 0.5f + resist);
    if (drive_force > allowed) {
        // Fuel falls with the force, so a bus held at the cap sounds like part throttle: 20000 N
        // cut to 5000 N leaves a quarter of the fuel.
        if (drive_force > 0) fuelInput *= allowed / drive_force;
        drive_force = allowed;
    }
    float cap_brake = 0;  // N, all wheels together
    // Far above the cap the retarder limit applies. Close to it the second term is smaller, with a
    // 0.02 s step from 0.1 m/s over, so the braking fades out instead of overshooting.
    if (v_abs > cap) cap_brake = std::min(mass * kRetarderDecel, (v_abs - cap) * mass / dt * 0.5f);

    // Torques to the wheels.
    bool braking = brake > 0.05f || cap_brake > 0;
    float n_all = static_cast<float>(std::max<size_t>(1, all.size()));
    // This loop overwrites the last step's torques on all the wheels, so it has to run before the
    // driven ones get their handbrake and motor torque. The cap brake is a force for the whole
    // bus; it is shared out and multiplied by the wheel's radius to become a torque.
    for (WheelCollider* w : all) {
        float r = std::max(0.05f, w->radius);
        w->brakeTorque = brake * std::max(0.0f, brakeTorque) + cap_brake / n_all * r +
                         (gas < 0.01f ? kCoastBrakeTorque : 0);
        w->motorTorque = 0;
    }
    for (WheelCollider* w : driven) {
        w->brakeTorque += handbrakeInput * std::max(0.0f, handbrakeTorque);
        // The motor stays off while the pedal, the speed cap or the handbrake holds the bus, so
        // engine and brakes do not work against each other.
        if (!braking && handbrakeInput < 0.05f)
            w->motorTorque = drive_force * radius / driven.size() * (reversing ? -1.0f : 1.0f);
    }

    // Comes last because the sound uses fuelInput after the speed cap has reduced it.
    update_sound(dt);
}

void VehicleController::update_sound(float dt) {
    float span = std::max(1.0f, maxEngineRPM - minEngineRPM);
    float rev = engineRunning ? clamp01((engineRPM - minEngineRPM) / span) : 0;
    float follow = clamp01(dt * 6);
    // An idling engine without fuel plays at 0.3, full fuel at 1, and top revs without fuel at
    // 0.65.
    float volume = engineRunning ? 0.3f + 0.7f * std::max(fuelInput, 0.5f * rev) : 0;
    engineVolume += (volume - engineVolume) * follow;
    // Pitch follows the revs directly, with no smoothing of its own: 600 of 2400 rpm gives 0.925.
    enginePitch = 0.7f + 0.9f * engineRPM / std::max(1.0f, maxEngineRPM);
    // High revolutions with the throttle shut: the sound of the engine braking.
    float high_off = engineRunning && fuelInput < 0.05f && rev > 0.2f ? (rev - 0.2f) / 0.8f : 0;
    // Fades in above a fifth of the rev range, so the sound does not jump in when the gas is
    // released.
    highOffVolume += (high_off - highOffVolume) * follow;
    highOffPitch = enginePitch;

    AudioSource* running = engineSound.get();
    AudioSource* high = engineSoundHighOff.get();
    // Both loop while the engine runs (the high one mostly silent); started and stopped on the
    // engine's own changes, so a clip that cannot play is reported once, not every step.
    if (engineRunning != m_sounds_on) {
        m_sounds_on = engineRunning;
        for (AudioSource* a : {running, high}) {
            if (!a) continue;
            if (m_sounds_on)
                a->play();
            else
                a->stop();
        }
    }
    if (running) {
        running->volume = engineVolume;
        running->pitch = enginePitch;
    }
    if (high) {
        high->volume = highOffVolume;
        high->pitch = highOffPitch;
    }
}

}  // namespace citybus
