#pragma once
#include "platform/engine.h"

namespace citybus {

class TouchDrag;
class VehicleCamera;

// Two-finger zoom on the camera's drag area: spreading the fingers narrows the field of view, as a
// rate (d pixels wider than at the pinch's start lower the minimum by d / 250 degrees a step). A
// finger on a driving control is never part of a pinch.
class camerazoom : public Behaviour<camerazoom> {
public:
    Ref<TouchDrag> dragcode;
    Ref<VehicleCamera> CAMCODE;
    float maxzoom = 20;
    float minzoom = 10;

private:
    float oneshot = 0;
    float twoshot = 0;
    float shotnumber = 0;

public:
    float startminfov = 0;

private:
    float startmaxfovvalue = 0;

public:
    bool gaspush = false;
    bool brakepush = false;
    bool handbrakepush = false;
    bool leftpush = false;
    bool rightpsuh = false;
    bool oneshotbool = false;

    static constexpr float kPixelsPerDegree = 250;

    static void describe(Describe<camerazoom>& d);
    void Start() override;
    void FixedUpdate() override;

    void gaspushac() { gaspush = true; }
    void gaspushkapa() { gaspush = false; }
    void brakepushac() { brakepush = true; }
    void brakepushkapa() { brakepush = false; }
    void handbrakepushac() { handbrakepush = true; }
    void handbrakepushkapa() { handbrakepush = false; }
    void leftpushac() { leftpush = true; }
    void leftpushkapa() { leftpush = false; }
    void rightpushac() { rightpsuh = true; }
    void rightpushkapa() { rightpsuh = false; }
};

}  // namespace citybus
