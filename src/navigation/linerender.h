#pragma once
#include "platform/engine.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/ui.h"

namespace citybus {

class MissionSystem;
class MenuCanvas;

// The route line on the map: the corners of the path from the bus's navigation agent to the
// destination, refreshed on timers rather than continuously, and the distance label beside it.
class linerender : public Behaviour<linerender> {
public:
    Ref<SceneObject> bitis;
    Ref<MissionSystem> missioncode;
    Ref<NavMeshAgent> navmesh;
    Ref<Text> Distance;
    float navmeshreset = 10;
    bool cizgiacik = false;
    bool navmeshzerobool = false;
    bool bigline = false;
    Ref<MenuCanvas> menucode;

    static constexpr float kCornerHeight = -5;  // below the roads, seen only by the map camera
    static constexpr float kAgentHeight = -6;
    static constexpr float kWidth = 50;
    static constexpr float kBigWidth = 200;
    static constexpr float kWidthMultiplier = 30;
    static constexpr int kMapLayer = 10;
    static constexpr int kDefaultLayer = 0;
    static constexpr float kRefresh = 2;
    static constexpr float kHold = 3;
    static constexpr float kHoldPause = 20;
    static constexpr float kRestartGap = 0.5f;
    static constexpr const char* kArrived = "到达目的地!";

    static void describe(Describe<linerender>& d);
    void Start() override;
    void FixedUpdate() override;

    void GPSAYARLA();
    void navmeshzero();
    void navmeshzeroclose();
    void navmeshrestart();
    void navmeshac();
    void yerlestir();
    void mapcizgiac();
    void mapcizgikapat();

private:
    float count = 0;
    bool bigok = false;

    LineRenderer* line() const { return get_component<LineRenderer>(); }
    void set_widths(float width);
    void restart_agent();
};

}  // namespace citybus
