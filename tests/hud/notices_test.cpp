#include <gtest/gtest.h>

#include "hud/drivecanvasonenable.h"
#include "hud/kapat.h"
#include "hud/noticecode.h"
#include "hud/noticeonenable.h"
#include "hud/oneable.h"
#include "platform/ui/ui.h"

namespace citybus {
namespace {

class Notices : public ::testing::Test {
protected:
    void run(float seconds) {
        int n = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }
    Engine engine;
};

TEST_F(Notices, ContainerClosesItselfAndItsNoticesAfterTenSeconds) {
    auto& container = engine.create_object("notice");
    auto& code = container.add_component<noticecode>();
    auto& a = engine.create_object("pay", &container);
    auto& b = engine.create_object("target", &container);
    code.noticegroups = {Ref<SceneObject>(a), Ref<SceneObject>(b)};
    run(9.9f);
    EXPECT_TRUE(container.active_self());
    // Showing it again while open does not restart the count.
    container.set_active(true);
    run(0.2f);
    EXPECT_FALSE(container.active_self());
    EXPECT_FALSE(a.active_self());
    EXPECT_FALSE(b.active_self());
    // Counted in scaled time: at a tenth of the speed it stays ten times longer.
    container.set_active(true);
    a.set_active(true);
    Time::set_time_scale(0.1f);
    run(90);
    EXPECT_TRUE(container.active_self());
    run(11);
    EXPECT_FALSE(container.active_self());
}

TEST_F(Notices, OneNoticeReplacesTheOthers) {
    auto& pay = engine.create_object("pay");
    auto& fuel = engine.create_object("fuel");
    auto& target = engine.create_object("target");
    target.set_active(false);
    target.add_component<noticeonenable>().kapatilcak = {Ref<SceneObject>(pay), Ref<SceneObject>(fuel)};
    target.set_active(true);
    EXPECT_FALSE(pay.active_self());
    EXPECT_FALSE(fuel.active_self());
    EXPECT_TRUE(target.active_self());
}

TEST_F(Notices, KapatHidesAfterOneSecondAndAnEarlierCallHidesEarly) {
    auto& o = engine.create_object("hint");
    o.add_component<kapat>();
    run(0.5f);
    o.set_active(false);
    o.set_active(true);  // a second pending kapata, due at 1.5 s
    run(0.55f);
    EXPECT_FALSE(o.active_self());  // the first call, due at 1 s, hid it early
}

TEST_F(Notices, OneableShowsItsCompanionAndHidesBoth) {
    auto& panel = engine.create_object("panel");
    panel.set_active(false);
    auto& companion = engine.create_object("companion");
    companion.set_active(false);
    auto& other = engine.create_object("other");
    auto& link = panel.add_component<oneable>();
    link.acilcak = companion;
    link.kapat = other;
    panel.set_active(true);
    EXPECT_TRUE(companion.active_self());
    panel.set_active(false);
    EXPECT_FALSE(companion.active_self());
    EXPECT_FALSE(other.active_self());
}

TEST_F(Notices, DrivePanelPausesUiInputForASecond) {
    auto& events = engine.create_object("EventSystem");
    events.add_component<EventSystem>();
    auto& target = engine.create_object("target");
    struct Counter : Behaviour<Counter> {
        int n = 0;
        static void describe(Describe<Counter>& d) { d.op("hit", &Counter::hit); }
        void hit() { ++n; }
    };
    auto& counter = target.add_component<Counter>();
    auto& button = engine.create_object("btn").add_component<Button>();
    button.bind(counter, "hit");

    auto& panel = engine.create_object("drivecanvas");
    panel.set_active(false);
    panel.add_component<DRIVECANVASONENABLE>().eventsystem = events;
    panel.set_active(true);
    EXPECT_FALSE(button.click());
    run(0.5f);
    // Off and on twice within the second: the input object is on after the last pending call.
    panel.set_active(false);
    panel.set_active(true);
    EXPECT_FALSE(events.active_self());
    run(0.6f);  // the first show's call, at 1 s, already turns input back on
    EXPECT_TRUE(events.active_self());
    run(0.5f);
    EXPECT_TRUE(events.active_self());
    EXPECT_TRUE(button.click());
    EXPECT_EQ(counter.n, 1);
}

}  // namespace
}  // namespace citybus
