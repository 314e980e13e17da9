#pragma once
#include "platform/engine.h"
#include "platform/kits/blur/screen_blur.h"
#include "platform/kits/vehicle/mobile_controls.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "state/level_manager.h"

namespace citybus {

class MissionSystem;
class CarManager;

// The driving scene's one panel controller: driving controls, mission board, pause, settings and
// result; the slowed pause under the blur; next job, restart and back to the garage; the big-map flag
// that widens the route line; and the driving scene's settings buttons.
class MenuCanvas : public Behaviour<MenuCanvas> {
public:
    Ref<LevelManager> levelcode;
    Ref<SceneObject> drivecanvas;
    Ref<SceneObject> missioncanvas;
    Ref<SceneObject> newmissionui;
    Ref<SceneObject> pausecanvas;
    Ref<SceneObject> finishcanvas;
    Ref<ScreenBlur> blurcode;
    Ref<SceneObject> Player;
    Ref<Image> Settingsbt;
    bool settings = false;
    Ref<SceneObject> settingspanel;
    Ref<Image> Low;
    Ref<Image> Medium;
    Ref<Image> High;
    Ref<Image> arrow;
    Ref<Image> steer;
    Ref<Image> accelo;
    Ref<SceneObject> soundofimage;
    Ref<MobileControls> mobil;
    Ref<SceneObject> notice;
    Ref<SceneObject> noticemoney;
    Ref<Camera> gamecamera;
    Ref<MissionSystem> missioncode;
    Ref<CarManager> carcode;
    bool bigline = false;

    // A chosen option's tint (255, 235, 4) and everything else's.
    static constexpr Color kSelected{1, 0.92156863f, 0.015686275f, 1};
    static constexpr Color kUnselected{1, 1, 1, 1};
    // The pause slows the game rather than stopping it.
    static constexpr float kPauseTimeScale = 0.1f;

    static void describe(Describe<MenuCanvas>& d);
    void Start() override;

    void biglineac() { bigline = true; }
    void biglinekapa() { bigline = false; }
    void playersec();
    void garage();
    void garageac();
    void restart();
    void restartac();
    void next();
    void newmissionclose();
    void noticecek();
    void pause();
    void resume();
    void blurac();
    void blurkapa();
    void settingsbas();

    // Settings, twins of the garage's MenuManager.
    void opbutton();
    void opsensor();
    void opsteer();
    void controldenetle();
    void sesac();
    void sescontrol();
    void lowsec();
    void mediumsec();
    void highsec();

private:
    void newmission();
    // The start table: what a scene entered at quality level `level` shows and uses.
    void apply_quality_at_start(int level);
    void light_quality(Image* lit);
    void light_control(Image* lit);
    void set_quality(Image* lit, int level, int frame_rate, float far_distance);
    void set_blur(bool on);
    void freeze_player(bool frozen);
    void load(const char* scene);
};

}  // namespace citybus
