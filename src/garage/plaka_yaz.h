#pragma once
#include "platform/engine.h"
#include "platform/render/text_mesh.h"

namespace citybus {

// On a bus's licence plate: prints the stored plate text, looking again every second.
class PlakaYaz : public Behaviour<PlakaYaz> {
public:
    Ref<TextMesh> plaka;

    static void describe(Describe<PlakaYaz>& d);
    void Start() override;

    void plakakontrol();
};

}  // namespace citybus
