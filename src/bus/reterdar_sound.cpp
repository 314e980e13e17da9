/*
 * Sets the volume and pitch of two sound sources from the bus's speed and throttle on every fixed
 * step. Start looks up the on-screen controls and the bus; the search for the controls repeats
 * until it succeeds, and the step skips whatever is still unset. Nothing here starts or stops a
 * source, so the retarder is silenced by volume alone.
 */
#include "bus/reterdar_sound.h"

#include "platform/kits/vehicle/mobile_controls.h"
#include "platform/kits/vehicle/vehicle_controller.h"

namespace citybus {

CITYBUS_COMPONENT(ReterdarSound);

void ReterdarSound::describe(Describe<ReterdarSound>& d) {
    d.field("carcode", &ReterdarSound::carcode)
        .field("buttoncode", &ReterdarSound::buttoncode)
        .field("reterdarsound", &ReterdarSound::reterdarsound)
        .field("lastikyolses", &ReterdarSound::lastikyolses)
        .op("buttoncodecek", &ReterdarSound::buttoncodecek);
}

void ReterdarSound::Start() {
    buttoncodecek();
    if (!carcode) carcode = get_component<VehicleController>();
    if (!carcode)
        log_line("ReterdarSound: no bus on '" + object().name() + "'; the retarder and tyres stay quiet");
}

void ReterdarSound::buttoncodecek() {
    log_line("cekti");
    buttoncode = engine().find<MobileControls>();
    // A failed search books another try a second later; a successful one ends the chain.
    if (!buttoncode) ScheduleCall("buttoncodecek", 1);
}

void ReterdarSound::FixedUpdate() {
    VehicleController* car = carcode.get();
    if (!car) return;
    const float speed = car->speed;
    if (AudioSource* tyre = lastikyolses.get()) {
        // At 50 km/h the volume is 50 / 500 = 0.1 and the pitch 50 / 100 = 0.5.
        tyre->volume = speed / kTyreVolumeSpeed;
        tyre->pitch = speed / kTyrePitchSpeed;
    }
    MobileControls* controls = buttoncode.get();
    AudioSource* retarder = reterdarsound.get();
    if (!controls || !retarder) return;
    PedalInput* gas = controls->pedal("gas");
    // A missing gas pedal counts as released, so speed alone then decides. Exactly 30 is still
    // silent.
    if (speed > kRetarderSpeed && !(gas && gas->pressed)) {
        // The closed-throttle engine sound as the kit drives it this step.
        if (AudioSource* high = car->engineSoundHighOff.get()) {
            retarder->volume = high->volume;
            retarder->pitch = high->pitch;
        } else {
            retarder->volume = car->highOffVolume;
            retarder->pitch = car->highOffPitch;
        }
    } else {
        retarder->volume = 0;
    }
}

}  // namespace citybus
