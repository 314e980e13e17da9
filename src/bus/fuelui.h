#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

class DashboardButton;
class FuelDash;
class PedalInput;
class VehicleController;
class VehicleSceneManager;

// The fuel controller on the driving panel. Every fixed step it burns fuel while the engine runs
// (more with the gas pedal held) and drives every gauge: the bar and its percentage, the fuel icons,
// the bus's needle, lamp and fill gauge, the low-fuel notice, the empty-tank panel with the engine
// key, and the start hint arrow. The level is the bar's fill, 0 to 1.
class fuelui : public Behaviour<fuelui> {
private:
    bool start = false;

public:
    Ref<Image> fuelvalue;
    Ref<Text> fuelvaluetex;
    Ref<SceneObject> fuelnorm;
    Ref<SceneObject> fuellow;
    Ref<PedalInput> gascode;
    bool valuedown = false;
    float valueint = 0;
    Ref<Button> enginestart;
    float fuelrunning = 0;
    Ref<DashboardButton> enginestartcode;
    Ref<VehicleSceneManager> scenecode;
    Ref<VehicleController> carcode;
    Ref<SceneObject> startarrow;
    Ref<SceneObject> fuellowcanvas;
    Ref<FuelDash> fuelcode;
    Ref<SceneObject> fueldashs;
    Ref<SceneObject> lowfueldash;
    float fueldashf = 0;
    bool noticefuel = false;
    Ref<SceneObject> notice;
    Ref<SceneObject> noticefuelin;

    // Fuel burned per fixed step with the engine running.
    static constexpr float kBurnGas = 0.00001f;
    static constexpr float kBurnIdle = 0.000003f;
    static constexpr float kEmpty = 0.01f;
    static Color high_colour() { return {0.545098f, 1, 0, 1}; }
    static Color middle_colour() { return {1, 0.6196078f, 0, 1}; }
    static Color low_colour() { return {1, 0, 0, 1}; }
    // "%57": the level in whole percent, rounded.
    static std::string percent_label(float percent);

    static void describe(Describe<fuelui>& d);
    void Start() override;
    void FixedUpdate() override;

    void cek();
    void starttrue();
    bool started() const { return start; }

private:
    float level() const;
    void set_level(float v);
    void band(const Color& bar, const Color* icon, bool normal);
    bool m_logged_no_bar = false;
    float m_last_level = 2;  // the level the last step left; above any level before the first one
};

}  // namespace citybus
