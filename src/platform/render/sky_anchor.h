#pragma once
// Holds its object at the main camera's position, turned with the sky material's "_Rotation", so what
// hangs below it (sun and moon glows) stays in the sky however far the camera drives, and turns with
// the sky it belongs to.

#include <string>

#include "platform/engine.h"

namespace citybus {

class SkyAnchor : public Behaviour<SkyAnchor> {
public:
    std::string skyMaterial = "sky";

    static void describe(Describe<SkyAnchor>& d);
    void Update() override;
};

}  // namespace citybus
