#pragma once
// The full-screen blur behind the game's panels (pause, mission board, result). The game only switches
// the component's enabled flag; the renderer blurs the whole frame while any blur is live.

#include "platform/engine.h"

namespace citybus {

class ScreenBlur : public Behaviour<ScreenBlur> {
  public:
    float radius = 4;  // blur radius in pixels of a 720-pixel-high screen

    static void describe(Describe<ScreenBlur>& d);
    // Whether the frame is to be blurred: some blur is live.
    static bool any_live();
};

}  // namespace citybus
