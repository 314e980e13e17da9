/*
 * Shows the pump bays' object when a bus body enters the trigger, and hides it on exit and at the
 * start.
 */
#include "bus/gasoline.h"

#include "missions/bus_parts.h"

namespace citybus {

CITYBUS_COMPONENT(Gasoline);

void Gasoline::describe(Describe<Gasoline>& d) { d.field("points", &Gasoline::points); }

void Gasoline::Start() { show(points, false); }

void Gasoline::OnTriggerEnter(Collider& other) {
    if (is_bus_body(other)) show(points, true);
}

void Gasoline::OnTriggerExit(Collider& other) {
    if (is_bus_body(other)) show(points, false);
}

}  // namespace citybus
