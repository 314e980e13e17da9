#pragma once
#include "platform/engine.h"

namespace citybus {

class reklamdenetle;

// In every scene: makes the run's advert object from its template the first time, and never again.
class reklamcek : public Behaviour<reklamcek> {
public:
    Ref<SceneObject> reklamtemplate;
    Ref<reklamdenetle> reklamcode;  // the advert object found when this was made, or none

    static void describe(Describe<reklamcek>& d);
    void Awake() override;
};

}  // namespace citybus
