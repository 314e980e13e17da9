#pragma once
#include <vector>

#include "platform/engine.h"

namespace citybus {

class MenuCanvas;
class MissionSystem;
class GameManager;
class col1trigger;
class col2trigger;
class DoorOpen;

// The destination: once both sensors hold the bus it holds it, lets the passengers out of the rear
// door one per second, and then ends the job: the bus on the destination's pose with its controls
// back, both job flags clear and the result panel open.
class Finish : public Behaviour<Finish> {
public:
    Ref<MenuCanvas> canvascode;
    Ref<SceneObject> JobTriggers;
    Ref<SceneObject> DriveCam;
    Ref<MissionSystem> missioncode;
    Ref<GameManager> gamemanager;
    Ref<SceneObject> yolcucam;
    Ref<SceneObject> yolcucam2;
    Ref<SceneObject> parkico;
    std::vector<Ref<SceneObject>> peoples;
    Ref<SceneObject> reardoor;
    int inenyolcu = 0;
    Ref<col1trigger> col1code;
    Ref<col2trigger> col2code;

    static void describe(Describe<Finish>& d);
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void yolcuindir();
    void cagir();

private:
    void cam1ac();
    void cam2ac();
    void canvaskapa();
    void bildirimses();

    void park();
    void find_by_tags();
    SceneObject* bus() const;
    DoorOpen* door() const;
};

}  // namespace citybus
