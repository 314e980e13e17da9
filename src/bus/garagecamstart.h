#pragma once
#include "platform/engine.h"
#include "platform/math.h"

namespace citybus {

class VehicleCamera;

// Holds the showroom camera at its starting angle: from in front of the bus on show, a little to
// one side and looking up at it.
class garagecamstart : public Behaviour<garagecamstart> {
public:
    Ref<VehicleCamera> cameracode;

    static Vec3 start_rotation() { return {-15, 195, 0}; }

    static void describe(Describe<garagecamstart>& d);
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    void cek();

private:
    void hold();
};

}  // namespace citybus
