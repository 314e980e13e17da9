/*
 * Start schedules one lookup of the bus half a second later; from then on each physics step copies
 * its position and heading to the icon, which does not move while Player is empty.
 */
#include "navigation/hedef.h"

#include "navigation/map_icon_pose.h"

namespace citybus {

CITYBUS_COMPONENT(hedef);

void hedef::describe(Describe<hedef>& d) {
    d.field("Player", &hedef::Player).op("playersec", &hedef::playersec);
}

void hedef::Start() { ScheduleCall("playersec", 0.5f); }

void hedef::playersec() {
    Player = engine().find_with_tag("Player");
    if (!Player) log_line("hedef: no bus tagged \"Player\"; the map icon stays put");
}

void hedef::FixedUpdate() {
    if (SceneObject* p = Player.get()) follow_on_map(object(), *p);
}

}  // namespace citybus
