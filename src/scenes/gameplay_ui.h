#pragma once
// The driving scene's user interface, built in code: the driving panel, the mission board, pause,
// settings and result panels, the notices, the parking hint and the menu that switches them.
// Everything the builder makes is handed back so the scene can wire the other subsystems to it.

#include <vector>

#include "hud/drivecanvasonenable.h"
#include "hud/menu_canvas.h"
#include "hud/noticecode.h"
#include "platform/kits/blur/screen_blur.h"
#include "platform/kits/vehicle/dashboard_button.h"
#include "platform/kits/vehicle/mobile_controls.h"
#include "platform/kits/vehicle/pedal_input.h"
#include "platform/kits/vehicle/steering_wheel.h"
#include "platform/ui/ui.h"

namespace citybus {

// The marks of the maps, and their key on the big map.
inline constexpr Color kMapBus{1, 0.85f, 0.1f, 1};
inline constexpr Color kMapStop{0.1f, 0.45f, 1.0f, 1};
inline constexpr Color kMapDestination{0.95f, 0.2f, 0.2f, 1};
inline constexpr Color kMapRoute{1, 0.2f, 0.85f, 1};

struct GamePlayUi {
    // The menu's own object; it also carries the panel switches that the buttons use.
    Ref<SceneObject> menuobject;
    Ref<MenuCanvas> menu;
    Ref<ScreenBlur> blur;
    Ref<SceneObject> eventsystem;

    // Driving panel. Steering: the left/right buttons (mode 0) or the wheel (mode 2); tilt (mode 1)
    // needs neither.
    Ref<SceneObject> drivecanvas;
    Ref<DRIVECANVASONENABLE> drivecanvasonenable;
    Ref<MobileControls> mobil;
    Ref<PedalInput> gas;
    Ref<PedalInput> brake;
    Ref<PedalInput> left;
    Ref<PedalInput> right;
    Ref<Button> gasbutton;
    Ref<Button> brakebutton;
    Ref<Button> leftbutton;
    Ref<Button> rightbutton;
    Ref<SceneObject> steerbuttons;
    Ref<SceneObject> steerwheelgroup;
    Ref<SteeringWheel> steeringwheel;
    Ref<Button> enginestart;  // carries the DashboardButton, bound to its press
    Ref<DashboardButton> enginestartcode;
    Ref<Image> key;              // the key indicator, green while the engine runs
    Ref<Button> changecamera;    // unbound: for VehicleCamera.changeCamera
    Ref<Button> bigmap;          // opens the big map (MenuCanvas.biglineac) in place of this panel
    Ref<Button> pausebutton;     // MenuCanvas.pause, shows the pause panel, hides this one
    Ref<Button> settingsbutton;  // MenuCanvas.settingsbas
    Ref<Image> Settingsbt;
    Ref<Image> fuelvalue;  // the fuel level: filled, fill 1
    Ref<Text> fuelvaluetex;
    Ref<Text> speedtex;
    Ref<Text> disttex;  // tagged "disttex"

    // Mission board: five job rows in newmissionui. The job buttons are left unbound for the scene
    // to bind to MissionSystem.jobK and MenuCanvas.newmissionclose.
    Ref<SceneObject> missioncanvas;
    Ref<SceneObject> newmissionui;
    std::vector<Ref<Text>> MissionTargetTex;  // five of each, job 1 first
    std::vector<Ref<Text>> MissionDistanceTex;
    std::vector<Ref<Text>> MissionMoneyTex;
    std::vector<Ref<Button>> jobbuttons;
    Ref<Button> missionclose;  // MenuCanvas.newmissionclose

    // Pause panel.
    Ref<SceneObject> pausecanvas;
    Ref<Button> resumebutton;  // MenuCanvas.resume, hides the pause panel, shows the driving panel
    Ref<Button> pauserestart;  // MenuCanvas.restart
    Ref<Button> pausegarage;   // MenuCanvas.garage

    // Settings panel: the option images are the buttons' own backgrounds, tinted by the menu.
    Ref<SceneObject> settingspanel;
    Ref<Image> arrow;
    Ref<Image> accelo;
    Ref<Image> steer;
    Ref<Image> Low;
    Ref<Image> Medium;
    Ref<Image> High;
    Ref<Button> arrowbutton;
    Ref<Button> accelobutton;
    Ref<Button> steerbutton;
    Ref<Button> lowbutton;
    Ref<Button> mediumbutton;
    Ref<Button> highbutton;
    Ref<Button> soundbutton;  // MenuCanvas.sesac
    Ref<SceneObject> soundofimage;
    Ref<Button> settingsclose;  // MenuCanvas.settingsbas

    // Result panel. Double pay is left unbound for FinishCanvas.moneyx2 behind the rewarded advert.
    Ref<SceneObject> finishcanvas;
    Ref<Text> moneytex;
    Ref<Text> totalmoneytex;
    Ref<Text> adsmonettex;
    Ref<Button> nextbutton;     // MenuCanvas.next
    Ref<Button> finishrestart;  // MenuCanvas.restart
    Ref<Button> finishgarage;   // MenuCanvas.garage
    Ref<Button> doublepay;

    // Notices: one container closing itself after 10 s; each notice hides the others when shown.
    Ref<SceneObject> notice;
    Ref<noticecode> noticecontainer;
    Ref<SceneObject> noticeintrailer;  // a job was chosen
    Ref<Text> noticemoneytex;          // its pay, "+205$"
    Ref<SceneObject> noticetarget;     // passengers aboard, drive to the destination
    Ref<SceneObject> noticemoney;      // the pay went into the wallet
    Ref<SceneObject> noticefuelin;     // low fuel

    // The big map: a full-screen overlay shown in place of the driving panel. The map's camera is
    // left for the scene to hang under it.
    Ref<SceneObject> bigmappanel;
    Ref<Button> bigmapclose;  // MenuCanvas.biglinekapa, hides the big map, shows the driving panel

    Ref<SceneObject> busortala;  // parking hint
    Ref<SceneObject> adscoming;  // advert countdown panel
    Ref<SceneObject> trackui;    // on-screen target marker
};

// Builds the interface in the scene being built (or the active one). The scene still wires the menu's
// gamecamera and missioncode, the job buttons, the camera button and the double-pay button.
GamePlayUi build_gameplay_ui();

}  // namespace citybus
