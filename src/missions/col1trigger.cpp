/*
 * Sets and clears one flag as the bus body's collider enters and leaves; colliders with another
 * object name are ignored.
 */
#include "missions/col1trigger.h"

#include "missions/bus_parts.h"

namespace citybus {

CITYBUS_COMPONENT(col1trigger);

void col1trigger::describe(Describe<col1trigger>& d) { d.field("col1", &col1trigger::col1); }

void col1trigger::OnTriggerEnter(Collider& other) {
    if (is_bus_body(other)) col1 = true;
}

void col1trigger::OnTriggerExit(Collider& other) {
    if (is_bus_body(other)) col1 = false;
}

}  // namespace citybus
