#pragma once
// The driving scene's fuel: the controller on the driving panel with its icons and start hint, the
// dashboard gauge of every bus, the empty-tank panel with its advert offer, the fuel stations with
// their pump bays and hoses, the not-enough-money panel and the fill notices.

#include <vector>

#include "bus/fuel_dash.h"
#include "bus/fuel_point.h"
#include "bus/fuelcanvas.h"
#include "bus/fuelui.h"
#include "bus/gasoline.h"
#include "bus/ropesystem.h"
#include "scenes/gameplay_missions.h"
#include "scenes/gameplay_parts.h"
#include "scenes/gameplay_ui.h"

namespace citybus {

struct GameplayFuel {
    Ref<fuelui> gauge;               // on the driving panel
    Ref<SceneObject> fuellow;        // the low-fuel icon beside the bar
    Ref<SceneObject> startarrow;     // at the engine key
    Ref<SceneObject> fuellowcanvas;  // the empty-tank panel (fuelcanvas)
    Ref<fuelcanvas> advert;
    // Offers the fuel advert (ReklamControl.fuelvideoac): bound when the scene has an advert
    // controller, left unbound otherwise.
    Ref<Button> fueladvert;
    Ref<SceneObject> fuelnotmoneycanvas;
    Ref<Button> fuelnotmoneyclose;
    Ref<SceneObject> noticefuelup;  // a fill started: the charge in noticemoneytex
    Ref<Text> noticemoneytex;
    Ref<SceneObject> noticefuelmoney;   // the tank is full
    std::vector<Ref<FuelDash>> dashes;  // index = bus number
    std::vector<Ref<Gasoline>> stations;
    std::vector<Ref<FuelPoint>> bays;  // every station's bays, in order
};

// The level the fuel bar starts the scene with.
inline constexpr float kStartFuel = 1.0f;

GameplayFuel build_gameplay_fuel(GameplayWorld& world, GamePlayUi& ui, GameplayMissions& missions);

}  // namespace citybus
