/*
 * Switches a result panel on and off to stand for paid jobs, then reads from the save which level
 * flag was written. The panel and the progress share one engine with no scene loaded, and the
 * fixture never hands one to the other. Each test sets openlevels before it pays, because the flag
 * to expect is worked out from that number.
 */
#include "state/level_progress.h"

#include <gtest/gtest.h>

#include "missions/finish_canvas.h"
#include "state/save_keys.h"

namespace citybus {
namespace {

// The result panel and the level's progress, without the road in between.
struct ResultPanel {
    ResultPanel() {
        panel = e.create_object("finishcanvas");
        result = panel->add_component<FinishCanvas>();
        result->money = 100;
        panel->set_active(false);
        progress = e.create_object("levelprogress").add_component<LevelProgress>();
    }
    void pay(int jobs) {
        for (int i = 0; i < jobs; ++i) {
            panel->set_active(true);
            panel->set_active(false);
        }
    }
    Engine e;
    Ref<SceneObject> panel;
    Ref<FinishCanvas> result;
    Ref<LevelProgress> progress;
};

// Open level 7 sets flag 8, and 0 is treated like 1, so both give flag 2. Level 20 still sets flag
// 21, while 21 and -1 set none.
TEST(LevelProgress, ThreePaidJobsUnlockTheNextLevel) {
    struct Case {
        int openlevels;
        int flag;  // 0: none written
    } cases[] = {{0, 2}, {1, 2}, {7, 8}, {19, 20}, {20, 21}, {21, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openlevels);
        ResultPanel r;
        r.e.save().set_int(keys::openlevels, c.openlevels);
        r.pay(2);
        r.result->moneyx2();  // the double pay is the same job, not another
        for (int n = 2; n <= 21; ++n) EXPECT_EQ(r.e.save().get_int(keys::levelok(n)), 0) << n;
        r.pay(1);
        for (int n = 2; n <= 21; ++n)
            EXPECT_EQ(r.e.save().get_int(keys::levelok(n)), n == c.flag ? 1 : 0) << n;
        EXPECT_EQ(r.e.log().contains("names no level; nothing marked completed"), c.flag == 0);
        r.pay(2);
        EXPECT_EQ(r.e.save().get_int(keys::levelok(c.flag ? c.flag : 2)), c.flag ? 1 : 0);
        // Five jobs at 100 plus 100 more from the doubling, paid whether or not a flag was set.
        EXPECT_EQ(r.e.save().get_int(keys::money), 600);
    }
}

TEST(LevelProgress, EachPlayOfTheLevelCountsAfresh) {
    ResultPanel r;
    r.e.save().set_int(keys::openlevels, 4);
    r.pay(2);
    // A restart reloads the scene: a new progress starts from nothing.
    r.e.destroy(*r.progress);
    r.e.frame(0.02);
    r.e.create_object("levelprogress").add_component<LevelProgress>();
    // Four jobs are paid by now, but two of them went to the destroyed progress, so the flag has
    // to wait for one more.
    r.pay(2);
    EXPECT_EQ(r.e.save().get_int(keys::levelok(5)), 0);
    r.pay(1);
    EXPECT_EQ(r.e.save().get_int(keys::levelok(5)), 1);
}

}  // namespace
}  // namespace citybus
