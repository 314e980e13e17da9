/*
 * Counts paid jobs in memory and, once the goal is reached, sets the save flag of the level after
 * the one being played. The level is read from the save store at that moment, not remembered from
 * the start of play.
 */
#include "state/level_progress.h"

#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(LevelProgress);

void LevelProgress::describe(Describe<LevelProgress>& d) {
    d.field("jobsneeded", &LevelProgress::jobsneeded)
        .field("paidjobs", &LevelProgress::paidjobs)
        .op("jobpaid", &LevelProgress::jobpaid);
}

int LevelProgress::level_played() {
    int n = engine().save().get_int(keys::openlevels);
    if (n == 0) return 1;
    return n >= 1 && n <= 20 ? n : 0;
}

void LevelProgress::jobpaid() {
    ++paidjobs;
    if (paidjobs < jobsneeded) return;
    SaveStore& save = engine().save();
    int level = level_played();
    if (level == 0) {
        // Payouts go on after the goal, so the line is logged only on the one that reaches it
        // exactly.
        if (paidjobs == jobsneeded)
            log_line("LevelProgress: \"openlevels\" " + std::to_string(save.get_int(keys::openlevels)) +
                     " names no level; nothing marked completed");
        return;
    }
    std::string flag = keys::levelok(level + 1);
    // Skipping a flag that is already 1 spares further payouts a repeated write.
    if (save.get_int(flag) != 1) save.set_int(flag, 1);
}

}  // namespace citybus
