#pragma once
#include "platform/engine.h"

namespace citybus {

class CarManager;

// The bus's icon on the map: under the map camera, turning with the bus the garage chose.
class mapcamico : public Behaviour<mapcamico> {
public:
    Ref<SceneObject> Player;
    Ref<CarManager> carcode;

    static void describe(Describe<mapcamico>& d);
    void Start() override;
    void FixedUpdate() override;

    void playersec();
};

}  // namespace citybus
