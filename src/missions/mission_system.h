#pragma once
#include <vector>

#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace citybus {

class CarManager;
class MenuCanvas;
class FinishCanvas;
class VehicleCamera;
class VehicleController;

// The mission board: five jobs from the bus's location to the stop points of the five others, with
// their distance and pay; starts the chosen job and keeps the two flags that say where it stands.
class MissionSystem : public Behaviour<MissionSystem> {
public:
    int spawnpoint = 0;
    int selectmoney = 0;
    Ref<SceneObject> startliner;
    Ref<SceneObject> jobtriggers;
    Ref<SceneObject> notice;
    Ref<SceneObject> noticeintrailer;
    Ref<SceneObject> noticetarget;
    Ref<Text> noticemoneytex;

private:
    bool noticetargetbool = false;

public:
    std::vector<Ref<SceneObject>> trailerpoints;
    Ref<SceneObject> jobtrigger;
    Ref<SceneObject> trailerselectpoint;
    bool missionactive = false;
    bool missionstarted = false;
    Ref<CarManager> carcode;
    Ref<SceneObject> SelectCar;
    std::vector<Ref<SceneObject>> MissionTargets;
    std::vector<Ref<Text>> MissionDistanceTex;
    std::vector<Ref<Text>> MissionMoneyTex;
    std::vector<int> missionmoney;
    Ref<SceneObject> FinishObject;
    Ref<MenuCanvas> canvascode;
    Ref<FinishCanvas> finishcode;
    Ref<SceneObject> attachsound;
    Ref<VehicleCamera> camcode;
    Ref<SceneObject> adscoming;
    Ref<SceneObject> busortala;
    Ref<SceneObject> trackui;
    bool spawnactive = false;

    static constexpr int kJobs = 5;
    static constexpr int kLocations = 6;
    static constexpr int kPayPerUnit = 5;
    // 5 per whole unit of distance, at most the largest wallet value.
    static int pay_for(double distance);

    static void describe(Describe<MissionSystem>& d);
    void Start() override;
    void FixedUpdate() override;

    void cek();
    void trailerspawnselect();
    void job1() { job(1); }
    void job2() { job(2); }
    void job3() { job(3); }
    void job4() { job(4); }
    void job5() { job(5); }
    void spawnac();
    void spawnkapat();
    void adsac();
    void noticeac();
    void noticekapa();
    void clutchinteriageri();
    void clutchinteriaduz();
    void setsteersmoothdown();
    void setsteersmoothup();

    // Destination stop point of job k (1..5) from location s (0..5): stop points 1 to 5 in order,
    // with the one equal to s replaced by 0.
    static int destination_of(int s, int k) { return k == s ? 0 : k; }

private:
    // When the hold of the last spawnac ends, so the hold still ends if its spawnkapat is cancelled.
    double m_spawn_hold_until = 0;

    void job(int k);
    VehicleController* selected_controller() const;
};

}  // namespace citybus
