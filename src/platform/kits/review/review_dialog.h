#pragma once
#include "platform/engine.h"

namespace citybus {

// The store's rating dialog on show: five stars, "Not now" and "Submit".
class ReviewDialog : public Behaviour<ReviewDialog> {
public:
    int rating = 0;

    static void describe(Describe<ReviewDialog>& d);
    void star1();
    void star2();
    void star3();
    void star4();
    void star5();
    void submit();
    void notnow();
};

}  // namespace citybus
