/*
 * Registers the dashboard's fuel parts as named fields and keeps the low-fuel lamp dark from the
 * start until the fuel controller lights it.
 */
#include "bus/fuel_dash.h"

namespace citybus {

CITYBUS_COMPONENT(FuelDash);

void FuelDash::describe(Describe<FuelDash>& d) {
    d.field("fueldash", &FuelDash::fueldash)
        .field("fueldash2", &FuelDash::fueldash2)
        .field("lowfueldash", &FuelDash::lowfueldash)
        .field("fueldash2active", &FuelDash::fueldash2active)
        .field("fueldashf", &FuelDash::fueldashf);
}

void FuelDash::Start() {
    if (lowfueldash) lowfueldash->set_active(false);
}

}  // namespace citybus
