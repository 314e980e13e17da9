/*
 * Start sets off a fixed chain of scheduled calls: the exit animation at once, the turn at 0.2 s,
 * the walk at 1 s and the removal after that.
 */
#include "missions/npcexit.h"

#include "missions/face_horizontally.h"
#include "platform/animation/animator.h"

namespace citybus {

CITYBUS_COMPONENT(npcexit);

void npcexit::describe(Describe<npcexit>& d) {
    d.field("rearlook", &npcexit::rearlook)
        .op("yolcubak", &npcexit::yolcubak)
        .op("yuru", &npcexit::yuru)
        .op("sil", &npcexit::sil);
}

void npcexit::play(const char* state) {
    if (auto* animator = get_component<Animator>()) animator->play(state);
}

void npcexit::Start() {
    rearlook = engine().find_with_tag("rearlook");
    play("exitbus");
    ScheduleCall("yolcubak", 0.2f);
    ScheduleCall("yuru", 1);
}

void npcexit::yolcubak() {
    if (rearlook) face_horizontally(object(), *rearlook);
}

void npcexit::yuru() {
    play("walk");
    // Counted from the start of the walk, so the lifetime is 1 + 5 = 6 s and moves with either
    // delay.
    ScheduleCall("sil", 5);
}

void npcexit::sil() { engine().destroy(object()); }

}  // namespace citybus
