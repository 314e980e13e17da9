#pragma once
#include <vector>

#include "platform/engine.h"

namespace citybus {

class MissionSystem;
class GameManager;
class col1trigger;
class col2trigger;
class DoorOpen;

// A pick-up stop, made from its template when a job is chosen. Once both sensors hold the bus it
// holds the bus, opens the door, sends its passengers to the door one per second and, when all are
// aboard, closes the door, restarts the engine and 2 s later starts the job and goes.
class jobtrigger : public Behaviour<jobtrigger> {
public:
    Ref<MissionSystem> missioncode;
    std::vector<Ref<SceneObject>> peoples;
    int seciliyolcu = 0;
    int toplamyolcu = 0;
    int binenyolcu = 0;

private:
    int binenyolcudegisken = 0;

public:
    Ref<SceneObject> yolcucam;
    Ref<SceneObject> yolcucam2;
    Ref<SceneObject> Player;
    Ref<GameManager> gamemanager;
    Ref<SceneObject> parkico;
    bool yolcucam2bool = false;
    Ref<col1trigger> col1code;
    Ref<col2trigger> col2code;

    static void describe(Describe<jobtrigger>& d);
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void yolcuguncelle();
    void yolcucam2ac();

private:
    void yolcubasla();
    void canvaskapa();
    void cam1ac();
    void bildirimses();
    void sil();
    void kapat();

    void park();
    DoorOpen* door() const;
};

}  // namespace citybus
