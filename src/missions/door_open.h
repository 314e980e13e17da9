#pragma once
#include <vector>

#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"

namespace citybus {

class WheelCollider;

// The bus's doors, its seated passenger figures and the step-in dip. Stops and destinations ask for
// the doors through the one-step `open` and `close` requests.
class DoorOpen : public Behaviour<DoorOpen> {
public:
    Ref<Animator> busanimator;
    std::vector<Ref<SceneObject>> yolcular;
    bool open = false;
    bool close = false;
    Ref<AudioSource> opensound;
    Ref<AudioSource> closesound;
    Ref<WheelCollider> whelcolfr;
    Ref<WheelCollider> whelcolrr;
    float susp1 = 0;
    float susp2 = 0;

    static constexpr float kDip = 0.1f;

    static void describe(Describe<DoorOpen>& d);
    void Start() override;
    void FixedUpdate() override;

    void opendoor();
    void closedoor();
    void binmeanimac();
    void binmeanimac2();

    // The two right wheels back on the suspension the bus started with (end of a stop or a drop-off).
    void restore_suspension();
    // Every seated figure on or off.
    void show_passengers(bool on);
    void show_passenger(size_t index, bool on);
};

}  // namespace citybus
