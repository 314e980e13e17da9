/*
 * Keeps its own flag, separate from col1, so a reader can require the bus body in both sensors
 * together.
 */
#include "missions/col2trigger.h"

#include "missions/bus_parts.h"

namespace citybus {

CITYBUS_COMPONENT(col2trigger);

void col2trigger::describe(Describe<col2trigger>& d) { d.field("col2", &col2trigger::col2); }

void col2trigger::OnTriggerEnter(Collider& other) {
    if (is_bus_body(other)) col2 = true;
}

void col2trigger::OnTriggerExit(Collider& other) {
    if (is_bus_body(other)) col2 = false;
}

}  // namespace citybus
