/*
 * Draws the route from the corners of a navigation agent's path. Chains of scheduled calls run
 * beside FixedUpdate: GPSAYARLA gives the agent its target and copies the corners, navmeshzero and
 * navmeshzeroclose switch the holding of the agent on and off, and navmeshrestart and navmeshac
 * turn the agent off and on. FixedUpdate sizes the line, moves its first point, writes the label
 * and restarts the agent whenever count runs out. yerlestir looks up the agent, target and label
 * that all of these work on.
 */
#include "navigation/linerender.h"

#include <cmath>

#include "hud/menu_canvas.h"
#include "missions/mission_system.h"

namespace citybus {

CITYBUS_COMPONENT(linerender);

void linerender::describe(Describe<linerender>& d) {
    d.field("bitis", &linerender::bitis)
        .field("missioncode", &linerender::missioncode)
        .field("navmesh", &linerender::navmesh)
        .field("Distance", &linerender::Distance)
        .field("navmeshreset", &linerender::navmeshreset)
        .hidden("count", &linerender::count)
        .field("cizgiacik", &linerender::cizgiacik)
        .field("navmeshzerobool", &linerender::navmeshzerobool)
        .field("bigline", &linerender::bigline)
        .hidden("bigok", &linerender::bigok)
        .field("menucode", &linerender::menucode)
        .op("GPSAYARLA", &linerender::GPSAYARLA)
        .op("navmeshzero", &linerender::navmeshzero)
        .op("navmeshzeroclose", &linerender::navmeshzeroclose)
        .op("navmeshrestart", &linerender::navmeshrestart)
        .op("navmeshac", &linerender::navmeshac)
        .op("yerlestir", &linerender::yerlestir)
        .op("mapcizgiac", &linerender::mapcizgiac)
        .op("mapcizgikapat", &linerender::mapcizgikapat);
}

void linerender::Start() {
    menucode = engine().find<MenuCanvas>();
    bigline = false;
    bigok = false;
    missioncode = engine().find<MissionSystem>();
    GPSAYARLA();
    // The agent, the target and the label are in place by then.
    ScheduleCall("yerlestir", 0.3f);
    ScheduleCall("navmeshrestart", count);
    navmeshzero();
}

// With no target it only books its next run 2 s ahead, which keeps the cycle alive until yerlestir
// has found one.
void linerender::GPSAYARLA() {
    if (SceneObject* target = bitis.get()) {
        NavMeshAgent* agent = navmesh.get();
        if (agent) agent->setDestination(target->position());
        // No way to the target: this refresh cycle ends; the next agent restart begins another.
        if (!agent || agent->corner_count() < 2) return;
        LineRenderer* l = line();
        if (l) {
            const auto& corners = agent->corners();
            // Point 0 follows the bus every step; the corners are written only here.
            const int n = std::min(static_cast<int>(corners.size()), l->position_count());
            for (int i = 1; i < n; ++i) l->set_position(i, {corners[i].x, kCornerHeight, corners[i].z});
        }
    }
    ScheduleCall("GPSAYARLA", kRefresh);
}

// Hands over to navmeshzeroclose and back: the flag is up for 3 s, then down for 20 s. While it is
// up, FixedUpdate puts the agent back at its parent's origin on each step, undoing any movement of
// its own.
void linerender::navmeshzero() {
    navmeshzerobool = true;
    ScheduleCall("navmeshzeroclose", kHold);
}

void linerender::navmeshzeroclose() {
    navmeshzerobool = false;
    ScheduleCall("navmeshzero", kHoldPause);
}

void linerender::navmeshrestart() {
    // Without an agent the restart cycle does not run at all.
    NavMeshAgent* agent = navmesh.get();
    if (!agent) return;
    agent->set_enabled(false);
    ScheduleCall("navmeshac", kRestartGap);
}

// The agent is switched on before GPSAYARLA runs, because that call gives it the destination again
// and reads its corners.
void linerender::navmeshac() {
    ScheduleCall("navmeshrestart", count);
    restart_agent();
    GPSAYARLA();
    navmeshzero();
}

// Ends with the agent on even if it was off before, so it serves navmeshac, where the agent has
// been off for half a second, as well as the count timer.
void linerender::restart_agent() {
    if (NavMeshAgent* agent = navmesh.get()) {
        agent->set_enabled(false);
        agent->set_enabled(true);
    }
}

void linerender::yerlestir() {
    Engine& e = engine();
    SceneObject* navigator = e.find_with_tag("navigator");
    navmesh = navigator ? navigator->get_component<NavMeshAgent>() : nullptr;
    if (!navmesh) log_line("linerender: no navigation agent on an object tagged \"navigator\"");
    bitis = e.find_with_tag("Finish");
    if (!bitis) log_line("linerender: no destination tagged \"Finish\"");
    SceneObject* label = e.find_with_tag("disttex");
    Distance = label ? label->get_component<Text>() : nullptr;
    if (!Distance) log_line("linerender: no distance label tagged \"disttex\"");
    // Raised first because mapcizgikapat returns at once when the flag is down; this way the line
    // is put on the default layer whatever state the scene started in.
    cizgiacik = true;
    mapcizgikapat();
}

// FixedUpdate calls this on every step of a started mission; the flag lets only the first call
// touch the layer. mapcizgikapat mirrors it.
void linerender::mapcizgiac() {
    if (cizgiacik) return;
    object().set_layer(kMapLayer);
    cizgiacik = true;
}

void linerender::mapcizgikapat() {
    if (!cizgiacik) return;
    object().set_layer(kDefaultLayer);
    cizgiacik = false;
}

void linerender::set_widths(float width) {
    if (LineRenderer* l = line()) {
        l->startWidth = width;
        l->endWidth = width;
    }
}

void linerender::FixedUpdate() {
    LineRenderer* l = line();
    // Three points are the least that is shown, so a straight path with just two corners is
    // hidden.
    if (l) l->set_enabled(l->position_count() > 2);

    // Widths change only when the big map opens or closes, never in between.
    const MenuCanvas* menu = menucode.get();
    if (menu && menu->bigline) {
        bigline = true;
        if (!bigok) {
            set_widths(kBigWidth);
            bigok = true;
        }
    } else {
        bigline = false;
        if (bigok) {
            set_widths(kWidth);
            bigok = false;
        }
    }

    NavMeshAgent* agent = navmesh.get();
    if (navmeshzerobool && agent) {
        agent->object().set_local_position({0, 0, 0});
        agent->object().set_local_rotation(Quat{1, 0, 0, 0});
    }

    if (Text* label = Distance.get()) {
        if (cizgiacik) {
            if (agent && bitis) {
                // This is the straight-line distance to the target, not the length of the route,
                // rounded to whole metres: 123.4 reads "123 m".
                const float d = glm::length(bitis->position() - agent->object().position());
                label->text = std::to_string(std::lround(d)) + " m";
            }
        } else {
            label->text = kArrived;
        }
    }

    // The map layer switches in this step, the label in the next.
    const MissionSystem* board = missioncode.get();
    if (board && board->missionstarted)
        mapcizgiac();
    else
        mapcizgikapat();

    count -= Time::delta_time();
    // A count of 0 runs out on the very first step, and after that every navmeshreset seconds. The
    // step that restarts the agent leaves the line and the destination alone.
    if (count <= 0) {
        restart_agent();
        count = navmeshreset;
    } else if (agent && bitis) {
        if (l) {
            // Tested against the size from before the resize below, so a line that was empty gets
            // its first point one step later.
            if (l->position_count() > 0)
                l->set_position(0,
                                {agent->object().position().x, kAgentHeight, agent->object().position().z});
            // Only resized here; the corners themselves are written by GPSAYARLA.
            l->set_position_count(agent->corner_count());
            l->widthMultiplier = kWidthMultiplier;
        }
        agent->setDestination(bitis->position());
    }
}

}  // namespace citybus
