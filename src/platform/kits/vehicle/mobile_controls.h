#pragma once
// The driving controls on the touch screen: gas, brake and handbrake pedals in every mode, and the
// steering by mode (`mobileController`): 0 left/right buttons, 1 tilting the device, 2 the on-screen
// steering wheel. The mode is kept in the kit's settings object for the rest of the run, so every
// scene's controls start in the mode chosen last (SetMobileController). Keys and gamepads hold
// these same pedals and steering controls (the game's bindings press them), so whatever reads a
// pedal sees every device.

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/kits/vehicle/pedal_input.h"
#include "platform/kits/vehicle/steering_wheel.h"
#include "platform/kits/vehicle/vehicle_input.h"

namespace citybus {

class MobileControls : public Behaviour<MobileControls> {
public:
    int mobileController = 0;
    // Unset pedals are looked up among the live PedalInputs by kind.
    Ref<PedalInput> gasButton;
    Ref<PedalInput> brakeButton;
    Ref<PedalInput> handbrakeButton;
    Ref<PedalInput> leftButton;
    Ref<PedalInput> rightButton;
    Ref<SteeringWheel> steeringWheel;
    Ref<SceneObject> buttonsGroup;        // shown in mode 0
    Ref<SceneObject> steeringWheelGroup;  // shown in mode 2
    float tiltSensitivity = 2.5f;         // steer per g of sideways lean
    float tiltDeadZone = 0.05f;           // g

    static void describe(Describe<MobileControls>& d);

    // Chooses the steering mode for this scene and, through the kit's settings, for every scene after.
    // A value other than 0, 1, 2 is logged and ignored.
    void SetMobileController(int mode);
    void usebuttons() { SetMobileController(0); }
    void usetilt() { SetMobileController(1); }
    void usesteeringwheel() { SetMobileController(2); }

    // The driver's demand from the controls.
    VehicleInput read(const Input& in) const;
    PedalInput* pedal(const char* kind) const;

    void Awake() override;
    void Update() override;

private:
    void apply();
    int m_applied = -1;
};

}  // namespace citybus
