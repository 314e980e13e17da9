#pragma once
#include "platform/engine.h"
#include "platform/render/camera.h"

namespace citybus {

// The big map's camera: straight down over the middle of the city, north up, far enough out that the
// whole city fits the window whatever its shape.
class BigMapView : public Behaviour<BigMapView> {
public:
    Ref<Camera> mapcamera;
    Vec3 center{0};
    float halfwidth = 500;  // half the city's extent east-west, metres
    float halfdepth = 500;  // and north-south
    float margin = 1.12f;   // room round the city for the map's title and key

    static void describe(Describe<BigMapView>& d);
    void OnEnable() override;
    void Update() override;

private:
    void fit();
};

}  // namespace citybus
