/*
 * Each physics step turns one of three flags into an animation and, for walking and boarding, a
 * facing. Touching the front door's trigger switches the flags to boarding and schedules yoket 1.5
 * s later. yoket then adds one to the stop's passenger count and destroys this object, so jobcode
 * has to be set by that time or the passenger goes uncounted.
 */
#include "missions/npc.h"

#include "missions/face_horizontally.h"
#include "missions/jobtrigger.h"
#include "platform/animation/animator.h"
#include "platform/physics/collider.h"

namespace citybus {

CITYBUS_COMPONENT(npc);

void npc::describe(Describe<npc>& d) {
    d.field("yuru", &npc::yuru)
        .field("idle", &npc::idle)
        .field("enter", &npc::enter)
        .field("frontdoor", &npc::frontdoor)
        .field("frontlook", &npc::frontlook)
        .field("jobcode", &npc::jobcode)
        .op("yoket", &npc::yoket);
}

void npc::Start() {
    frontdoor = engine().find_with_tag("frontdoor");
    frontlook = engine().find_with_tag("frontlook");
}

void npc::FixedUpdate() {
    auto* animator = get_component<Animator>();
    // The three tests run in order and each clears the other two flags, so when several are set
    // yuru wins over idle, and idle over enter.
    if (yuru) {
        idle = false;
        enter = false;
        if (animator) animator->play("walk");
        if (frontdoor) face_horizontally(object(), *frontdoor);
    }
    if (idle) {
        yuru = false;
        enter = false;
        if (animator) animator->play("idle");
    }
    if (enter) {
        yuru = false;
        idle = false;
        if (animator) animator->play("enterbus");
        if (frontlook) face_horizontally(object(), *frontlook);
    }
}

void npc::OnTriggerEnter(Collider& other) {
    if (other.object().tag() != "frontdoor") return;
    yuru = false;
    idle = false;
    enter = true;
    ScheduleCall("yoket", 1.5f);
}

void npc::yoket() {
    if (!jobcode) {
        log_line("npc: " + object().name() + " belongs to no stop");
        engine().destroy(object());
        return;
    }
    jobcode->binenyolcu += 1;
    jobcode->yolcuguncelle();
    engine().destroy(object());
    jobcode->yolcucam2ac();
}

}  // namespace citybus
