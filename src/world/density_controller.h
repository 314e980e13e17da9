#pragma once
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

// The traffic slider: sets how many cars the traffic kit keeps on the road, and shows the pool size,
// the chosen density and, once a second, the cars active now.
class DensityController : public Behaviour<DensityController> {
public:
    Ref<Text> poolSizeText;
    Ref<Text> densityText;
    Ref<Text> activeText;
    Ref<Slider> densitySlider;

    static void describe(Describe<DensityController>& d);
    void Start() override;

    void SetDensity();
    Routine UpdateText();
};

}  // namespace citybus
