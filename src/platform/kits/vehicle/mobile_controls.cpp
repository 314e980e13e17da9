/*
 * Combines the pedals and the chosen steering source into one VehicleInput, and keeps the steering
 * mode in step with the kit's shared settings. The mode is held in the field, in the settings and
 * in m_applied, which records the mode whose groups were last shown or hidden. Awake() settles the
 * field against the settings; later changes go through SetMobileController(), and Update() finds
 * direct writes by comparing the field with m_applied.
 */
#include "platform/kits/vehicle/mobile_controls.h"

#include <cmath>

#include "platform/kits/vehicle/vehicle_kit_settings.h"
#include "platform/log.h"

namespace citybus {

CITYBUS_COMPONENT(MobileControls);

void MobileControls::describe(Describe<MobileControls>& d) {
    d.field("mobileController", &MobileControls::mobileController)
        .field("gasButton", &MobileControls::gasButton)
        .field("brakeButton", &MobileControls::brakeButton)
        .field("handbrakeButton", &MobileControls::handbrakeButton)
        .field("leftButton", &MobileControls::leftButton)
        .field("rightButton", &MobileControls::rightButton)
        .field("steeringWheel", &MobileControls::steeringWheel)
        .field("buttonsGroup", &MobileControls::buttonsGroup)
        .field("steeringWheelGroup", &MobileControls::steeringWheelGroup)
        .field("tiltSensitivity", &MobileControls::tiltSensitivity)
        .field("tiltDeadZone", &MobileControls::tiltDeadZone)
        .op("usebuttons", &MobileControls::usebuttons)
        .op("usetilt", &MobileControls::usetilt)
        .op("usesteeringwheel", &MobileControls::usesteeringwheel);
}

void MobileControls::Awake() {
    VehicleKitSettings& s = vehicle_kit_settings();
    // A mode chosen earlier overrides the scene's own. Until then the scene's value is only
    // copied, without setting `chosen`, so the next scene can still start with its own.
    if (s.chosen)
        mobileController = s.mobileController;
    else
        s.mobileController = mobileController;
    apply();
}

void MobileControls::SetMobileController(int mode) {
    if (mode < 0 || mode > 2) {
        log_line("MobileControls: no control mode " + std::to_string(mode) +
                 " (0 buttons, 1 tilt, 2 steering wheel); kept " + std::to_string(mobileController));
        return;
    }
    VehicleKitSettings& s = vehicle_kit_settings();
    s.mobileController = mode;
    s.chosen = true;
    mobileController = mode;
    apply();
}

void MobileControls::Update() {
    // A scene or script that wrote the field directly chose a mode too.
    if (mobileController != m_applied) {
        // The old mode is put back before the request is made, so a refused value does not stay in
        // the field and get logged again every frame. Writing 7 over mode 1 leaves 1.
        int wanted = mobileController;
        mobileController = m_applied;
        SetMobileController(wanted);
    }
}

void MobileControls::apply() {
    m_applied = mobileController;
    if (SceneObject* g = buttonsGroup.get()) g->set_active(mobileController == 0);
    if (SceneObject* g = steeringWheelGroup.get()) g->set_active(mobileController == 2);
}

PedalInput* MobileControls::pedal(const char* kind) const {
    std::string_view k = kind;
    const Ref<PedalInput>* wired = k == "gas"         ? &gasButton
                                   : k == "brake"     ? &brakeButton
                                   : k == "handbrake" ? &handbrakeButton
                                   : k == "left"      ? &leftButton
                                   : k == "right"     ? &rightButton
                                                      : nullptr;
    // A wired pedal is returned even when it is not live; its push() is then 0, and no other pedal
    // of that kind stands in.
    if (wired && wired->get()) return wired->get();
    for (PedalInput* p : engine().find_all<PedalInput>())
        if (p->live() && p->kind == k) return p;
    return nullptr;
}

VehicleInput MobileControls::read(const Input& in) const {
    VehicleInput v;
    // A pedal that cannot be found counts as not pushed.
    auto held = [this](const char* kind) {
        PedalInput* p = pedal(kind);
        return p ? p->push() : 0.0f;
    };
    v.throttle = held("gas");
    v.brake = held("brake");
    v.handbrake = held("handbrake");
    // The left and right controls steer in every mode: in the other modes their buttons are hidden
    // and only a key or a gamepad's stick holds them.
    v.steer = held("right") - held("left");
    switch (mobileController) {
        case 0:
            break;
        case 1: {
            float lean = in.tilt().x;
            float dead = std::max(0.0f, tiltDeadZone);
            // Taking the dead zone off the lean lets steering grow from zero at its edge instead
            // of jumping. With the defaults, a lean of 0.25 gives (0.25 - 0.05) * 2.5 = 0.5.
            if (std::abs(lean) > dead)
                v.steer += std::clamp((lean - std::copysign(dead, lean)) * tiltSensitivity, -1.0f, 1.0f);
            break;
        }
        case 2:
            if (SteeringWheel* w = steeringWheel.get())
                v.steer += w->value();
            else if (auto* found = engine().find<SteeringWheel>())
                v.steer += found->value();
            break;
        default:
            break;
    }
    return v;
}

}  // namespace citybus
