#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

// The driving panel's headlights button: a press switches the player's bus's low beam on or off (the
// day cycle switches it again at nightfall and at daybreak); the button's picture shows the state.
class LightsButton : public Behaviour<LightsButton> {
public:
    Ref<Image> image;

    static Color on_colour() { return {1, 0.92156863f, 0.4f, 1}; }
    static Color off_colour() { return {1, 1, 1, 0.5882353f}; }

    static void describe(Describe<LightsButton>& d);
    void Update() override;

    void press();
};

}  // namespace citybus
