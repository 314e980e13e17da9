#pragma once
// A vehicle's headlights follow its controller's low-beam flag: the headlight group is switched on
// with the beam and off without it, and the beams' lights get their lit intensity or 0 (glow pieces
// that watch a light's intensity go dark with it).

#include <vector>

#include "platform/engine.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/render/light.h"

namespace citybus {

class VehicleLights : public Behaviour<VehicleLights> {
public:
    Ref<VehicleController> controller;  // unset: the controller on this object
    Ref<SceneObject> headlights;
    std::vector<Ref<Light>> lights;
    float intensity = 1.6f;  // of each beam while lit

    static void describe(Describe<VehicleLights>& d);
    void Start() override;
    void FixedUpdate() override;
    bool lit() const { return m_lit; }

private:
    void apply(bool on);
    bool m_lit = false;
    bool m_applied = false;
};

}  // namespace citybus
