/*
 * Half a second after Start the saved index picks the bus from the spawner's list, with no tag
 * involved; each physics step then poses the icon from that bus.
 */
#include "navigation/mapcamico.h"

#include "missions/car_manager.h"
#include "navigation/map_icon_pose.h"
#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(mapcamico);

void mapcamico::describe(Describe<mapcamico>& d) {
    d.field("Player", &mapcamico::Player)
        .field("carcode", &mapcamico::carcode)
        .op("playersec", &mapcamico::playersec);
}

void mapcamico::Start() { ScheduleCall("playersec", 0.5f); }

void mapcamico::playersec() {
    CarManager* cars = carcode.get();
    if (!cars) {
        log_line("mapcamico: no bus spawner wired; the map icon stays put");
        return;
    }
    int b = engine().save().get_int(keys::carpref);
    // With three buses, 0 to 2 are accepted, while -1 or 3 falls back to bus 0.
    if (b < 0 || static_cast<size_t>(b) >= cars->Cars.size()) {
        // The spawner drives bus 0 then, and so does the icon.
        log_line("mapcamico: \"carpref\" " + std::to_string(b) + " is no bus of this scene; following bus 0");
        b = 0;
    }
    // Checked again because index 0 is out of range too when the list is empty; Player then keeps
    // its earlier value.
    if (static_cast<size_t>(b) < cars->Cars.size()) Player = cars->Cars[b];
}

void mapcamico::FixedUpdate() {
    if (SceneObject* p = Player.get()) follow_on_map(object(), *p);
}

}  // namespace citybus
