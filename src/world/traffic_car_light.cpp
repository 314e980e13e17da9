#include "world/traffic_car_light.h"

#include "world/weather_system.h"

namespace citybus {

CITYBUS_COMPONENT(TrafficCarLight);

void TrafficCarLight::describe(Describe<TrafficCarLight>& d) {
    d.field("timecode", &TrafficCarLight::timecode).field("lightobject", &TrafficCarLight::lightobject);
}

void TrafficCarLight::Start() {
    timecode = engine().find<WeatherSystem>();
    apply();
}

void TrafficCarLight::OnEnable() {
    // Before its start the car has not looked up the time of day yet.
    if (timecode) apply();
}

void TrafficCarLight::apply() {
    if (timecode && lightobject) lightobject->set_active(!timecode->daybool);
}

}  // namespace citybus
