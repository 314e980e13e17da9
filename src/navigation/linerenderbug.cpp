/*
 * While a mission is active, each physics step reads points 1 and 2 of the route line and runs a
 * countdown as long as both have x at exactly 0. When it ends, rebuild destroys that line and puts
 * a copy of the template where the first one stood. The copy becomes selectlinerender, so the
 * watch carries on with it.
 */
#include "navigation/linerenderbug.h"

#include "missions/mission_system.h"
#include "platform/render/line_renderer.h"

namespace citybus {

CITYBUS_COMPONENT(Linerenderbug);

void Linerenderbug::describe(Describe<Linerenderbug>& d) {
    d.field("linerendertemplate", &Linerenderbug::linerendertemplate)
        .field("startlinerenderposition", &Linerenderbug::startlinerenderposition)
        .field("selectlinerender", &Linerenderbug::selectlinerender)
        .field("lindevector", &Linerenderbug::lindevector)
        .field("missioncode", &Linerenderbug::missioncode)
        .field("gerisay", &Linerenderbug::gerisay);
}

void Linerenderbug::Start() {
    missioncode = engine().find<MissionSystem>();
    selectlinerender = engine().find_with_tag("linerenderer");
    if (SceneObject* line = selectlinerender.get())
        startlinerenderposition = line->position();
    else
        log_line("Linerenderbug: no route line tagged \"linerenderer\"");
}

void Linerenderbug::FixedUpdate() {
    const MissionSystem* board = missioncode.get();
    SceneObject* current = selectlinerender.get();
    const LineRenderer* line = current ? current->get_component<LineRenderer>() : nullptr;
    // Point 2 is read below, so three points are needed. Returning here keeps gerisay as it is:
    // the countdown pauses and does not start over.
    if (!board || !board->missionactive || !line || line->position_count() <= 2) return;

    if (lindevector.size() < 2) lindevector.resize(2, Vec3{0});
    // Point 0 is left out because linerender moves it separately from the corners, so it cannot
    // tell whether they are still being written.
    lindevector[0] = line->get_position(1);
    lindevector[1] = line->get_position(2);
    if (lindevector[0].x == 0 && lindevector[1].x == 0 && board->missionstarted) {
        gerisay -= Time::delta_time();
        if (gerisay > 0) return;
        rebuild();
    }
    // Reached on a healthy step and after a rebuild, so a new line also gets the full 5 s before
    // it can be replaced.
    gerisay = kStall;
}

void Linerenderbug::rebuild() {
    const SceneObject* original = linerendertemplate.get();
    if (!original) {
        log_line("Linerenderbug: no route-line template; the stalled line stays");
        return;
    }
    if (SceneObject* old = selectlinerender.get()) engine().destroy(*old);
    SceneObject& fresh =
        engine().instantiate(*original, startlinerenderposition, original->rotation(), &object());
    fresh.set_position(startlinerenderposition);
    selectlinerender = fresh;
}

}  // namespace citybus
