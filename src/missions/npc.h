#pragma once
#include "platform/engine.h"

namespace citybus {

class jobtrigger;

// A waiting passenger at a pick-up stop: on the stop's word it walks to the bus's front door, climbs
// in, counts itself aboard and goes. Its animations carry it; this only picks the state and turns it.
class npc : public Behaviour<npc> {
public:
    bool yuru = false;
    bool idle = false;
    bool enter = false;
    Ref<SceneObject> frontdoor;
    Ref<SceneObject> frontlook;
    Ref<jobtrigger> jobcode;

    static void describe(Describe<npc>& d);
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;

    void yoket();
};

}  // namespace citybus
