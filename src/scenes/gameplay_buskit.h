#pragma once
// The bus's kit in the driving scene: the chase camera's values and the cab (driver, mirror, in-bus
// minimap and dashboard display), pinch zoom, the horn, the headlights' glow and light pattern, the
// retarder and tyre sounds, the exhaust, the internet radio, the destination marker and the map
// icons. Built on the city, the buses, the interface and the jobs.
//
// The cab's one driver figure, mirror and in-bus minimap, and the horn button, belong to the bus the
// garage chose ("carpref", bus 0 when that is no bus of the scene, as the bus spawner reads it).
// The dashboard display is a small UI canvas that shows in the cab view only, beside the in-bus
// minimap: each bus has one, and its CarClock copies the driving screen's clock and distance there.

#include <string>
#include <vector>

#include "bus/cameraset.h"
#include "bus/camerazoom.h"
#include "bus/car_clock.h"
#include "bus/horn.h"
#include "bus/radiobt.h"
#include "navigation/hedef.h"
#include "navigation/mapcamico.h"
#include "navigation/mmapiconenable.h"
#include "navigation/trackui.h"
#include "platform/kits/radio/radio_player.h"
#include "platform/kits/vehicle/touch_drag.h"
#include "scenes/gameplay_missions.h"
#include "scenes/gameplay_parts.h"
#include "scenes/gameplay_ui.h"

namespace citybus {

struct BusKitParts {
    Ref<horn> hornbox;  // on "Horn" at the front, with its "horn" sound
    Ref<CarClock> clock;
    Ref<SceneObject> mirror;  // "HoodMirror": a camera looking back from the left mirror
    Ref<SceneObject> incab;   // "InCabDisplay": the in-bus minimap and the dashboard display
    Ref<Text> dashclock, dashdistance;
};

struct GameplayBusKit {
    int chosen = 0;  // the bus whose cab the camera and the horn button serve
    std::vector<BusKitParts> buses;
    Ref<cameraset> cameras;
    Ref<camerazoom> zoom;
    Ref<TouchDrag> drag;
    Ref<Button> hornbutton;
    Ref<Button> handbrakebutton;
    Ref<Button> lightsbutton;
    Ref<RadioPlayer> radio;
    Ref<radiobt> radiobutton;
    Ref<Button> radionext;
    Ref<SceneObject> radiotuning;  // shown while no station plays; its radiobekle moves on every 5 s
    Ref<trackui> marker;
    Ref<mapcamico> busicon;
    Ref<hedef> busheading;
    Ref<mmapiconenable> mapdetails;
};

// Stream addresses of the radio: one a line, '#' starts a comment. A file that can't be read is
// logged and gives none.
std::vector<std::string> read_radio_stations(const std::string& path);
std::string default_radio_stations_path();

GameplayBusKit build_gameplay_buskit(GameplayWorld& world, GamePlayUi& ui, GameplayMissions& missions);

}  // namespace citybus
