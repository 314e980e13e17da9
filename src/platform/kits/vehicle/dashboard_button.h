#pragma once
// The engine key on the dashboard. While its component is enabled (and its object shown), a press
// starts a stopped engine or stops a running one on the scene's player vehicle (or on `vehicle` when
// wired). The fuel gauge switches it off when the tank is empty.

#include "platform/engine.h"

namespace citybus {

class VehicleController;

class DashboardButton : public Behaviour<DashboardButton> {
public:
    Ref<VehicleController> vehicle;

    static void describe(Describe<DashboardButton>& d);

    void press();
};

}  // namespace citybus
