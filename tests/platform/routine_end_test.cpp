/*
 * Checks that the handle from Routine::ended() reports done when a routine finishes, is stopped or
 * is dropped unstarted, and that another routine can wait on it.
 */
#include <gtest/gtest.h>

#include "platform/engine.h"

namespace citybus::testing {
namespace {

class Nester : public Behaviour<Nester> {
public:
    static void describe(Describe<Nester>&) {}
    std::vector<std::string> steps;
    Routine inner(int frames) {
        for (int i = 0; i < frames; ++i) co_await next_frame();
        steps.push_back("inner done");
    }
    Routine outer(int frames) {
        Routine sub = inner(frames);
        // start_routine() takes the Routine over, so the handle is fetched first; an empty Routine
        // would give null.
        auto end = sub.ended();
        start_routine(std::move(sub));
        co_await wait_for(end);
        steps.push_back("outer goes on");
    }
};

TEST(RoutineEnd, ARoutineWaitsForTheOneItStarted) {
    Engine engine;
    auto& n = engine.create_object("n").add_component<Nester>();
    n.start_routine(n.outer(3));
    // Starting runs both routines up to their first wait, so three waits need three frames and two
    // leave the inner one unfinished.
    for (int i = 0; i < 2; ++i) engine.frame(1.0 / 60);
    EXPECT_TRUE(n.steps.empty());
    // The inner one started first, so the outer one goes on in the frame the inner one ends.
    engine.frame(1.0 / 60);
    EXPECT_EQ(n.steps, (std::vector<std::string>{"inner done", "outer goes on"}));
}

TEST(RoutineEnd, EndsAlsoWhenStoppedOrNeverStarted) {
    Engine engine;
    auto& n = engine.create_object("n").add_component<Nester>();
    Routine sub = n.inner(100);
    auto end = sub.ended();
    n.start_routine(std::move(sub));
    engine.frame(1.0 / 60);
    EXPECT_FALSE(end->done());
    n.object().set_active(false);  // routines stop with their object
    EXPECT_TRUE(end->done());

    Routine dropped = n.inner(1);
    auto dropped_end = dropped.ended();
    // This routine was never handed to start_routine(); freeing it must still mark the handle
    // done, or a waiter would hang.
    dropped.reset();
    EXPECT_TRUE(dropped_end->done());
    EXPECT_EQ(Routine().ended(), nullptr);
}

}  // namespace
}  // namespace citybus::testing
