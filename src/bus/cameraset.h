#pragma once
#include "platform/engine.h"

namespace citybus {

class VehicleCamera;

// The game's chase-camera values, and the cab: in the hood view the driver figure goes (the eye sits
// in his head), a mirror and the in-bus minimap show and the view may look further up.
class cameraset : public Behaviour<cameraset> {
public:
    Ref<VehicleCamera> camcode;
    float tpsdist = 14;
    float tpsheigh = 3.5f;
    float tpspitch = 8;
    float hoodx = 0;
    float hoody = 0;
    float hoodmaxorbity = 45;

private:
    float orbitydefault = 0;

public:
    Ref<SceneObject> drivercharacter;
    Ref<SceneObject> hoodmirror;
    Ref<SceneObject> minimapincar;
    bool cameraok = false;

    static void describe(Describe<cameraset>& d);
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    void hoodkapa();

private:
    void apply_third_person();
    static void show(const Ref<SceneObject>& o, bool on);
};

}  // namespace citybus
