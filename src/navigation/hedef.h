#pragma once
#include "platform/engine.h"

namespace citybus {

// A map icon that follows the player's bus, found by its tag.
class hedef : public Behaviour<hedef> {
public:
    Ref<SceneObject> Player;

    static void describe(Describe<hedef>& d);
    void Start() override;
    void FixedUpdate() override;

    void playersec();
};

}  // namespace citybus
