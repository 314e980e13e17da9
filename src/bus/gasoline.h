#pragma once
#include "platform/engine.h"

namespace citybus {

// A fuel station's forecourt: its pump bays are live only while the bus is on it.
class Gasoline : public Behaviour<Gasoline> {
public:
    Ref<SceneObject> points;

    static void describe(Describe<Gasoline>& d);
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace citybus
