#pragma once
#include "platform/engine.h"

namespace citybus {

class TrailerLink;

// Removes its own object (a marker) once the given trailer is hitched.
class attached : public Behaviour<attached> {
public:
    Ref<TrailerLink> trailercode;

    static void describe(Describe<attached>& d);
    void FixedUpdate() override;
};

}  // namespace citybus
