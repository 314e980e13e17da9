/*
 * Shows the arrow on each enable and books its hiding; pending calls are cancelled first, so an
 * older timer cannot hide it early.
 */
#include "bus/startarrow.h"

namespace citybus {

CITYBUS_COMPONENT(startarrow);

void startarrow::describe(Describe<startarrow>& d) {
    d.field("arrow", &startarrow::arrow).op("kapat", &startarrow::kapat);
}

void startarrow::OnEnable() {
    CancelAllCalls();
    if (arrow) arrow->set_enabled(true);
    ScheduleCall("kapat", kShowSeconds);
}

void startarrow::kapat() {
    if (arrow) arrow->set_enabled(false);
}

}  // namespace citybus
