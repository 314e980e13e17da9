#pragma once
#include "platform/engine.h"

namespace citybus {

class horn;

// The driving panel's horn button: a press switches the bus's horn on again, so its swell and its
// fade-and-stop run, and sounds it; the release lets it fade.
class HornButton : public Behaviour<HornButton> {
public:
    Ref<horn> target;

    static void describe(Describe<HornButton>& d);
    void OnDisable() override;

    void press();
    void release();
};

}  // namespace citybus
