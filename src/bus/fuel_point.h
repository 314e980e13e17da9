#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

class CarManager;
class ropesystem;

// One pump bay. A bus that parks in it with less than a full tank buys the missing fuel, if the
// wallet holds more than the price: it is held fast while the tank fills at a fixed rate, with the
// hose on its nearer filler cap, and let go with a notice when the tank is full.
class FuelPoint : public Behaviour<FuelPoint> {
public:
    Ref<Image> fuelvalue;  // the driving panel's fuel bar: its fill is the fuel level
    float fuelup = 0;
    float fuelmoney = 0;
    Ref<SceneObject> fuelnotmoneycanvas;
    Ref<CarManager> carcode;
    Ref<SceneObject> notice;
    Ref<SceneObject> noticefuelmoney;
    Ref<SceneObject> noticefuelup;
    Ref<Text> noticemoneytex;
    bool doldur = false;
    Ref<SceneObject> ropeobject;
    Ref<ropesystem> ropecode;
    Ref<SceneObject> fuelpump;

    static constexpr float kTankPrice = 5000;  // money for a whole tank
    static constexpr float kFillSeconds = 15;  // an empty tank fills in this much game time
    static constexpr float kFull = 0.98f;      // at or above this there is nothing to buy

    // "-2500 $".
    static std::string charge_label(int price);

    static void describe(Describe<FuelPoint>& d);
    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;

    void ropekapa();
    void gecisac();

private:
    ropesystem* hose();
    SceneObject* bus() const;
    float level() const;
};

}  // namespace citybus
