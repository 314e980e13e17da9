#pragma once
#include "platform/engine.h"

namespace citybus {

// How the local app store answers the review flow, on its own object that outlives scene loads.
// Tests set an error code (-1 store not found, -2 invalid request, -100 internal error) to make the
// request or the launch fail.
class ReviewStore : public Behaviour<ReviewStore> {
public:
    int requestError = 0;
    int launchError = 0;
    int answerFrames = 5;      // frames from a request or launch to its answer
    float dialogSeconds = 10;  // the dialog goes by itself after this long (real time)
    int dialogsLeft = 1;       // the store shows its dialog this many more times this run
    // What happened, for tests and the log.
    int dialogs = 0;
    int rating = 0;  // the last rating submitted, 1 to 5; 0 for none

    static void describe(Describe<ReviewStore>& d);
};

}  // namespace citybus
