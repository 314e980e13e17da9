#pragma once
#include "platform/engine.h"

namespace citybus {

// Marks the level being played as completed once `jobsneeded` jobs have been paid in one play of it:
// writes 1 to the flag of the next level ("level2ok" for level 1, ..., "level21ok" for level 20).
// The result panel tells it of every payout; a restart or a new load of the scene counts afresh.
class LevelProgress : public Behaviour<LevelProgress> {
public:
    static constexpr int kJobsNeeded = 3;
    int jobsneeded = kJobsNeeded;
    int paidjobs = 0;

    static void describe(Describe<LevelProgress>& d);
    void jobpaid();

    // The level that "openlevels" plays (0 and 1 both play level 1), or 0 when it names none.
    static int level_played();
};

}  // namespace citybus
