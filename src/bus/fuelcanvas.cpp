#include "bus/fuelcanvas.h"

#include "platform/log.h"

namespace citybus {

CITYBUS_COMPONENT(fuelcanvas);

void fuelcanvas::describe(Describe<fuelcanvas>& d) {
    d.field("fuelvalue", &fuelcanvas::fuelvalue)
        .field("fuellowcanvas", &fuelcanvas::fuellowcanvas)
        .op("mazotverreklam", &fuelcanvas::mazotverreklam);
}

// The engine is not restarted here: the key works again on the next fuel step.
void fuelcanvas::mazotverreklam() {
    if (fuelvalue)
        fuelvalue->fillAmount = clamp01(fuelvalue->fillAmount + kAdvertFuel);
    else
        log_line("fuelcanvas: no fuel bar wired; the advert's fuel is lost");
    if (fuellowcanvas) fuellowcanvas->set_active(false);
}

}  // namespace citybus
