#pragma once
#include "platform/engine.h"

namespace citybus {

class TrailerLink;

// Keeps a trailer frozen from 3 s into the scene until a vehicle hitches it; then frees it for good
// and puts its indicator lights out.
class TrailerStart : public Behaviour<TrailerStart> {
public:
    Ref<TrailerLink> trailercode;
    Ref<SceneObject> leds;

    static void describe(Describe<TrailerStart>& d);
    void Start() override;
    void FixedUpdate() override;

    void calistir();
};

}  // namespace citybus
