#pragma once
#include "platform/engine.h"

namespace citybus {

class RadioPlayer;

// While its object is on, moves the radio to the next station every five seconds of game time.
class radiobekle : public Behaviour<radiobekle> {
public:
    Ref<RadioPlayer> radiocode;
    float say = kWait;

    static constexpr float kWait = 5;

    static void describe(Describe<radiobekle>& d);
    void OnEnable() override;
    void FixedUpdate() override;
};

}  // namespace citybus
