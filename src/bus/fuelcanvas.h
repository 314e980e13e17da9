#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

// The empty-tank panel's advert top-up: a watched fuel advert gives half a tank.
class fuelcanvas : public Behaviour<fuelcanvas> {
public:
    Ref<Image> fuelvalue;  // the driving panel's fuel bar: its fill is the fuel level
    Ref<SceneObject> fuellowcanvas;

    static constexpr float kAdvertFuel = 0.5f;

    static void describe(Describe<fuelcanvas>& d);
    void mazotverreklam();
};

}  // namespace citybus
