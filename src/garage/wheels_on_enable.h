#pragma once
#include <vector>

#include "platform/engine.h"

namespace citybus {

// On each rim set of a bus: switching the set on leaves exactly its rim meshes showing.
class WheelsOnEnable : public Behaviour<WheelsOnEnable> {
public:
    std::vector<Ref<SceneObject>> wheels;          // this set's rim meshes
    std::vector<Ref<SceneObject>> otherwheelsall;  // the rim meshes of every set of the bus

    static void describe(Describe<WheelsOnEnable>& d);
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace citybus
