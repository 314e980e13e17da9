#pragma once
#include <string>

#include "platform/engine.h"

namespace citybus {

// Paints a bus's spoilers in its paint: in the garage the spoiler follows the colour being picked,
// on the road it takes the colour once, at start.
class spoilercolors : public Behaviour<spoilercolors> {
public:
    std::string TargetMaterial;  // the bus paint
    std::string SelectMaterial;  // the spoilers'
    std::string activescenename;

    static void describe(Describe<spoilercolors>& d);
    void Start() override;
    void FixedUpdate() override;

private:
    void copy_colour();
};

}  // namespace citybus
