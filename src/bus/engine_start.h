#pragma once
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

class VehicleSceneManager;
class VehicleController;

// The engine key: one stop-or-start of the bus's engine 0.2 s into the scene, a key indicator
// refreshed every 2 s (green running, red off) and the stop sound of the key button.
class EngineStart : public Behaviour<EngineStart> {
public:
    Ref<VehicleSceneManager> scenecode;
    Ref<VehicleController> carcode;
    Ref<Image> key;
    Ref<AudioSource> enginestopsound;

    static Color running_colour() { return {0, 1, 0, 1}; }
    static Color off_colour() { return {1, 0, 0, 1}; }

    static void describe(Describe<EngineStart>& d);
    void Start() override;

    void cek();
    void cek2();
    void enginecontrol();
    void enginestopses();
};

}  // namespace citybus
