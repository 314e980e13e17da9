#pragma once
#include "platform/engine.h"

namespace citybus {

class WeatherSystem;

// A traffic car's lights: shown whenever the car comes on (the traffic kit reuses its cars) and it is
// not day, hidden by day. They do not change while the car stays on.
class TrafficCarLight : public Behaviour<TrafficCarLight> {
public:
    Ref<WeatherSystem> timecode;
    Ref<SceneObject> lightobject;

    static void describe(Describe<TrafficCarLight>& d);
    void Start() override;
    void OnEnable() override;

private:
    void apply();
};

}  // namespace citybus
