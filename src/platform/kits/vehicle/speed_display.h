#pragma once
// The driving screen's speedometer: every frame it writes the player vehicle's speed into `speedText`
// as whole km/h, the fraction dropped (as the cruise control's held-speed label shows it). The player
// vehicle is `vehicles`' active one, or the scene's when `vehicles` is not wired.

#include <string>

#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

class VehicleSceneManager;

class SpeedDisplay : public Behaviour<SpeedDisplay> {
public:
    Ref<VehicleSceneManager> vehicles;
    Ref<Text> speedText;

    static void describe(Describe<SpeedDisplay>& d);
    static std::string label(float kmh);

    void Update() override;
};

}  // namespace citybus
