/*
 * Copies the card's locked state onto its padlock every frame and, on a click, writes how the
 * level opens on a hint line that is hidden again after a delay. Each component books its own
 * hiding, so a click first cancels the timers of the others that use the same line.
 */
#include "garage/level_lock.h"

#include "state/level_progress.h"

namespace citybus {

CITYBUS_COMPONENT(LevelLock);

void LevelLock::describe(Describe<LevelLock>& d) {
    d.field("card", &LevelLock::card)
        .field("level", &LevelLock::level)
        .field("lockicon", &LevelLock::lockicon)
        .field("hint", &LevelLock::hint)
        .field("hintseconds", &LevelLock::hintseconds)
        .op("tell", &LevelLock::tell)
        .op("hidehint", &LevelLock::hidehint);
}

void LevelLock::Update() {
    if (!card || !lockicon) return;
    const bool locked = !card->interactable;
    // The object is switched only when its state differs, not on every frame.
    if (lockicon->active_self() != locked) lockicon->set_active(locked);
}

std::string LevelLock::how_to_open(int level) {
    if (level <= 1) return "Level 1 is always open";
    // For level 4 the text names level 3 as the one to play.
    return "Level " + std::to_string(level) + " is locked: finish " +
           std::to_string(LevelProgress::kJobsNeeded) + " paid jobs in one play of level " +
           std::to_string(level - 1) + " to open it";
}

void LevelLock::tell() {
    if (!hint) return;
    hint->text = how_to_open(level);
    hint->object().set_active(true);
    log_line(hint->text);
    // Every padlock shares the line: the last click keeps it up for the full time.
    for (LevelLock* other : engine().find_all<LevelLock>()) other->CancelCalls("hidehint");
    ScheduleCall("hidehint", hintseconds);
}

void LevelLock::hidehint() {
    if (hint) hint->object().set_active(false);
}

}  // namespace citybus
