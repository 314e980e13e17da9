/*
 * Publishes a car's size, speeds and place on the network by name; the route, holds and timers
 * that its controller works with are left out.
 */
#include "platform/kits/traffic/traffic_car.h"

namespace citybus {

CITYBUS_COMPONENT(TrafficCar);

void TrafficCar::describe(Describe<TrafficCar>& d) {
    d.field("length", &TrafficCar::length)
        .field("width", &TrafficCar::width)
        .field("topSpeed", &TrafficCar::topSpeed)
        .field("speed", &TrafficCar::speed)
        .field("path", &TrafficCar::path)
        .field("along", &TrafficCar::along)
        .field("waiting", &TrafficCar::waiting);
}

}  // namespace citybus
