#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

// The radio button: switches the internet radio and its next-station button on and off.
class radiobt : public Behaviour<radiobt> {
public:
    Ref<SceneObject> radiosystem;
    Ref<Image> radiobtimage;
    Ref<SceneObject> radionext;

    static Color on_colour() { return {0.4862745f, 1, 0, 1}; }
    static Color off_colour() { return {1, 1, 1, 0.5882353f}; }

    static void describe(Describe<radiobt>& d);
    void Start() override;

    void ackapa();
};

}  // namespace citybus
