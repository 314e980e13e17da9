#include "garage/menu_manager.h"
#include "hud/device_controls.h"
#include "platform/kits/vehicle/mobile_controls.h"
#include "scenes/garage_buskit.h"
#include "scenes/garage_promotion.h"
#include "scenes/garage_scenery.h"
#include "scenes/garage_showroom.h"
#include "scenes/garage_social.h"
#include "scenes/garage_ui.h"
#include "scenes/scenes.h"

namespace citybus {

// The garage: the showroom with the five buses, the garage camera and its close-ups, the companion
// and the music, and the menu with the level list, the shop and the settings.
BuildSteps build_garage_scene() {
    Engine& e = engine();
    SceneObject& manager = e.create_object("MenuManager");
    auto& menu = manager.add_component<MenuManager>();
    e.create_object("EventSystem").add_component<EventSystem>();
    // The vehicle kit's control set: the settings show and change its mode.
    e.create_object("MobileControls").add_component<MobileControls>();
    auto& buy = manager.add_component<AudioSource>();
    buy.clip = "buy";
    menu.buysound = buy;
    co_yield 0.2f;

    GarageShowroom room = build_garage_showroom();
    build_garage_scenery(*room.camera);
    for (const BusParts& bus : room.buses) menu.cars.push_back(bus.root);
    menu.drivecam = room.camera;
    menu.spoilercam = room.spoilercam;
    menu.wheelcam = room.wheelcam;
    menu.platecam = room.platecam;
    menu.girlgarage = room.companion;
    menu.girlmusic = room.girlmusic;
    menu.gamemusic = room.gamemusic;
    co_yield 0.7f;

    GarageUi ui = build_garage_ui(menu, room);
    // Keys and gamepads pick and play a level.
    auto& keys = engine().create_object("DeviceControls").add_component<DeviceControls>();
    keys.levelbuttons = menu.levels;
    keys.levelscroll = ui.levelscroll;
    build_garage_camera(*room.vehicle_camera);
    GarageSocial social = build_garage_social();
    // The social panel shares the right-hand column with the shop's panels: it shows on the level
    // list's page only.
    if (social.socialpanel)
        for (const Ref<GaragePage>& page :
             {ui.playpage, ui.buspage, ui.rimspage, ui.spoilerpage, ui.paintpage, ui.settingspage})
            (page == ui.playpage ? page->panels : page->others).push_back(social.socialpanel);
    build_garage_promotion();
    co_yield 1.0f;
}

}  // namespace citybus
