#pragma once
#include "platform/engine.h"

namespace citybus {

// Keeps a sign or an icon turned towards the camera (or another target), upright.
class LookAt : public Behaviour<LookAt> {
public:
    Ref<SceneObject> target;

    static void describe(Describe<LookAt>& d);
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace citybus
