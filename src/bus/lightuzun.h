#pragma once
#include "platform/engine.h"
#include "platform/render/light.h"
#include "platform/render/projector.h"

namespace citybus {

// The long light: while the headlight is lit its pattern on the road is cast wider.
class lightuzun : public Behaviour<lightuzun> {
public:
    Ref<Light> getlight;
    Ref<Projector> lightprojector;

private:
    float startfloat = 0;

public:
    bool lightactive = false;

    static constexpr float kLit = 0.3f;
    static constexpr float kWider = 0.5f;  // added to the pattern's aspect ratio

    static void describe(Describe<lightuzun>& d);
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace citybus
