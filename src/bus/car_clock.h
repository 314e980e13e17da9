#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

// The bus's dashboard display: the driving screen's clock and distance, repeated in the cab.
class CarClock : public Behaviour<CarClock> {
public:
    Ref<SceneObject> clocktext;
    Ref<SceneObject> disttext;
    Ref<Text> clocktexincar;
    Ref<Text> disttextincar;

    static void describe(Describe<CarClock>& d);
    void Start() override;
    void FixedUpdate() override;

private:
    static void copy(const Ref<SceneObject>& from, const Ref<Text>& to);
};

}  // namespace citybus
