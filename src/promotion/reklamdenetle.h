#pragma once
#include "platform/engine.h"

namespace citybus {

// Marks the run's one advert object, and keeps it through every scene load.
class reklamdenetle : public Behaviour<reklamdenetle> {
public:
    static void describe(Describe<reklamdenetle>&) {}
    void Start() override { engine().dont_destroy_on_load(object()); }
};

}  // namespace citybus
