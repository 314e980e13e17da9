#pragma once
#include "platform/engine.h"

namespace citybus {

// On the driving panel: each time it is shown, UI input pauses for a second and the input-event
// object starts afresh, so a tap that opened the panel does not also press a control on it.
class DRIVECANVASONENABLE : public Behaviour<DRIVECANVASONENABLE> {
public:
    Ref<SceneObject> eventsystem;

    static void describe(Describe<DRIVECANVASONENABLE>& d) {
        d.field("eventsystem", &DRIVECANVASONENABLE::eventsystem).op("eventac", &DRIVECANVASONENABLE::eventac);
    }
    void OnEnable() override;
    void eventac();
};

}  // namespace citybus
