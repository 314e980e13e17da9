#pragma once
#include "platform/audio/audio_source.h"
#include "platform/engine.h"

namespace citybus {

class VehicleController;
class MobileControls;

// The retarder's whine when the bus coasts at speed, and the tyres' noise on the road.
class ReterdarSound : public Behaviour<ReterdarSound> {
public:
    Ref<VehicleController> carcode;
    Ref<MobileControls> buttoncode;
    Ref<AudioSource> reterdarsound;
    Ref<AudioSource> lastikyolses;

    static constexpr float kRetarderSpeed = 30;  // km/h; the retarder sounds above it
    static constexpr float kTyreVolumeSpeed = 500;
    static constexpr float kTyrePitchSpeed = 100;

    static void describe(Describe<ReterdarSound>& d);
    void Start() override;
    void FixedUpdate() override;

    void buttoncodecek();
};

}  // namespace citybus
