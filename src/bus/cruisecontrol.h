#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

class VehicleSceneManager;
class VehicleController;
class PedalInput;

// Cruise control: above 20 km/h the button holds the gas pedal down and caps the top speed at the
// speed of the press, until it is cancelled, the bus drops below 20 km/h or the engine stops.
class cruisecontrol : public Behaviour<cruisecontrol> {
public:
    Ref<VehicleSceneManager> scenecode;
    Ref<VehicleController> carcode;
    Ref<PedalInput> gascode;
    Ref<Image> cruisimage;
    Ref<SceneObject> targetspeedtex;
    bool cruisecntrl = false;
    float maxspeed = 0;
    float targetspeed = 0;
    Ref<SceneObject> lowspeedtex;

    static constexpr float kMinSpeed = 20;
    static Color on_colour() { return {0.2235294f, 1, 0.2235294f, 1}; }
    static Color off_colour() { return {1, 1, 1, 0.5882353f}; }

    static void describe(Describe<cruisecontrol>& d);
    void Start() override;
    void FixedUpdate() override;

    void cruiseopen();
    void cruiseclose();
    void cruiseiptal();
    void gasiptal();
    void lowspeedkapa();
    void cek();

private:
    void show(const Ref<SceneObject>& o, bool on);
};

}  // namespace citybus
