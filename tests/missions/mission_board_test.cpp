/*
 * Checks the job board: which destinations it offers from each location, how distance becomes text
 * and pay, and what choosing a job sets up or holds in place. Most tests start a MissionWorld at a
 * known location, move stop points or press job buttons, and compare the board's fields with the
 * world's objects. The list is worked out from the current location and bus position, so tests
 * that move either one call trailerspawnselect again before reading it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "mission_world.h"

namespace citybus::testing {
namespace {

// Jobs are counted from 1 as on the buttons, while the list starts at 0. `k` must be 1 to 5, as
// nothing checks it here.
SceneObject* target(MissionWorld& w, int k) { return w.board->MissionTargets[k - 1].get(); }

TEST(MissionBoard, JobListFollowsTheLocation) {
    struct Case {
        int spawnpoint;
        int stop;             // trailerselectpoint
        int destinations[5];  // stop points of jobs 1..5
    };
    // Job k normally leads to stop point k. The job that would lead to the stop where the bus
    // already is goes to stop point 0 instead: at location 2 the list reads 1, 0, 3, 4, 5.
    const Case cases[] = {
        {0, 0, {1, 2, 3, 4, 5}}, {1, 1, {0, 2, 3, 4, 5}}, {2, 2, {1, 0, 3, 4, 5}},
        {3, 3, {1, 2, 0, 4, 5}}, {4, 4, {1, 2, 3, 0, 5}}, {5, 5, {1, 2, 3, 4, 0}},
    };
    MissionWorld w;
    w.start(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spawnpoint);
        w.board->spawnpoint = c.spawnpoint;
        w.board->trailerspawnselect();
        EXPECT_EQ(w.board->trailerselectpoint.get(), w.stop_points[c.stop].get());
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(target(w, k), w.stop_points[c.destinations[k - 1]].get()) << k;
    }
    // A number outside 0..5 keeps the stop point and the destinations, and still recomputes the pay
    // from where the bus is now.
    w.board->spawnpoint = 7;
    // The last case left location 5 in place, where job 4 leads to stop point 4. Moving that stop
    // 100 away from the bus makes its pay 100 * 5 = 500, which shows the pay is fresh although the
    // list is not.
    w.stop_points[4]->set_position(w.bus->position() + Vec3(0, 0, 100));
    w.board->trailerspawnselect();
    EXPECT_EQ(w.board->trailerselectpoint.get(), w.stop_points[5].get());
    EXPECT_EQ(target(w, 4), w.stop_points[4].get());
    EXPECT_EQ(w.board->missionmoney[3], 500);
}

// The text rounds to the nearest whole number with halves going up, while the pay drops the
// fraction before multiplying by 5. So 41.7 reads 42 KM but pays 41 * 5 = 205, and 2.5 reads 3 KM
// but pays 10.
TEST(MissionBoard, DistanceTextRoundsAndPayCutsFromTheBus) {
    struct Case {
        float d;
        const char* text;
        int pay;
    } cases[] = {{41.7f, "42 KM", 205}, {0.4f, "0 KM", 0}, {2.5f, "3 KM", 10}, {300.99f, "301 KM", 1500}};
    MissionWorld w;
    w.start(0);
    Vec3 bus = w.bus->position();
    // At location 0 jobs 1 to 4 lead to stop points 1 to 4, so case k - 1 lands in row k - 1 of
    // the list.
    for (int k = 1; k <= 4; ++k) w.stop_points[k]->set_position(bus + Vec3(cases[k - 1].d, 0, 0));
    w.board->trailerspawnselect();
    for (int k = 1; k <= 4; ++k) {
        const Case& c = cases[k - 1];
        EXPECT_EQ(w.board->MissionDistanceTex[k - 1]->text, c.text) << c.d;
        EXPECT_EQ(w.board->missionmoney[k - 1], c.pay) << c.d;
        EXPECT_EQ(w.board->MissionMoneyTex[k - 1]->text, std::to_string(c.pay) + " $") << c.d;
    }
}

// 429496729 * 5 is 2147483645, just within an int, and one more unit would give 2147483650, so the
// pay is capped from there on. Infinity is capped too, while a distance that is not a number pays
// nothing.
TEST(MissionBoard, PayStopsAtTheLargestWalletValue) {
    struct Case {
        double d;
        int pay;
    } cases[] = {
        {0, 0},
        {0.99, 0},
        {1, 5},
        {429496729, 2147483645},  // the last whole unit whose pay still fits
        {429496729.99, 2147483645},
        {429496730, INT_MAX},
        {1e12, INT_MAX},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MissionSystem::pay_for(c.d), c.pay) << c.d;

    // A stop far out in the world, through the board itself.
    MissionWorld w;
    w.start(0);
    w.stop_points[1]->set_position(w.bus->position() + Vec3(1e12f, 0, 0));
    w.board->trailerspawnselect();
    EXPECT_EQ(w.board->missionmoney[0], INT_MAX);
    EXPECT_EQ(w.board->MissionMoneyTex[0]->text, "2147483647 $");
    // Checks only how the text begins. A float cannot hold 1e12 exactly, the nearest value being
    // 999999995904, and unlike the pay the distance is not capped.
    EXPECT_EQ(w.board->MissionDistanceTex[0]->text.rfind("99999", 0), 0u) << w.board->MissionDistanceTex[0]->text;
}

TEST(MissionBoard, StartAndFirstListAt300Milliseconds) {
    MissionWorld w;
    w.frame();
    EXPECT_FALSE(w.board->trackui->active_self());
    EXPECT_FALSE(w.board->startliner->active_self());
    EXPECT_FALSE(w.board->busortala->active_self());
    EXPECT_EQ(w.board->carcode.get(), w.cars.get());
    EXPECT_EQ(w.board->camcode.get(), w.drivecam->get_component<VehicleCamera>());
    EXPECT_FALSE(w.board->SelectCar);
    w.start_at(0);
    // Waits round up to whole frames. This one is 17 frames, 0.283 s after the first frame and
    // still short of 0.3, and the next adds 3 more to reach 0.333 s.
    w.seconds(0.27);
    EXPECT_FALSE(w.board->SelectCar);
    EXPECT_FALSE(w.destination->active_self());
    w.seconds(0.05);
    EXPECT_EQ(w.board->SelectCar.get(), w.bus.get());
    EXPECT_EQ(w.board->canvascode.get(), w.menu.get());
    EXPECT_TRUE(w.destination->active_self());
    EXPECT_EQ(w.board->MissionDistanceTex[0]->text, "301 KM");  // stop point 1 is 300.5 from marker 0
    EXPECT_EQ(w.board->missionmoney[0], 1500);
}

TEST(MissionBoard, ChoosingAJobSetsUpTheStopDestinationPayAndHold) {
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        // Each job needs a new world, because a job that is already running makes the other
        // buttons do nothing.
        MissionWorld w;
        w.start(3);
        w.board->trailerspawnselect();
        // As the board panel holds the bus while it is open.
        w.body().constraints = RigidbodyConstraints::FreezePosition;
        w.menu->blurcode->set_enabled(true);
        // Pay and destination are read before the button is pressed, so they are the values the
        // player saw on the list. No frame runs between the press and the checks, so the whole
        // setup has to happen within the call.
        int pay = w.board->missionmoney[k - 1];
        SceneObject* dest = target(w, k);
        ASSERT_TRUE(w.board->call("job" + std::to_string(k)));

        EXPECT_TRUE(w.board->missionactive);
        EXPECT_TRUE(w.board->notice->active_self());
        EXPECT_TRUE(w.board->noticeintrailer->active_self());
        jobtrigger* stop = w.stop();
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->object().position(), w.stop_points[3]->position());
        // The destination has already been moved to its stop point but stays off until the
        // passengers are aboard.
        EXPECT_FALSE(w.destination->active_self());
        EXPECT_EQ(w.destination->position(), dest->position());
        EXPECT_EQ(w.board->selectmoney, pay);
        EXPECT_EQ(w.result->money, pay);
        EXPECT_EQ(w.board->noticemoneytex->text, "+" + std::to_string(pay) + "$");
        // The fifth job leaves the hold to the board's close step.
        EXPECT_EQ(w.body().constraints,
                  k <= 4 ? RigidbodyConstraints::None : RigidbodyConstraints::FreezePosition);
        EXPECT_FALSE(w.menu->blurcode->enabled());
        EXPECT_FALSE(w.tasks->active_self());
        EXPECT_TRUE(w.board->spawnactive);
    }
}

TEST(MissionBoard, SecondJobButtonWhileAJobRunsChangesNothing) {
    MissionWorld w;
    w.start(0);
    w.board->job1();
    w.frames(3);
    int money = w.result->money;
    Vec3 dest = w.destination->position();
    w.board->job2();
    w.board->job5();
    // A few frames give a second stop or a late change time to show up before the checks.
    w.frames(3);
    EXPECT_EQ(w.engine.find_all<jobtrigger>().size(), 1u);
    EXPECT_EQ(w.board->selectmoney, money);
    EXPECT_EQ(w.result->money, money);
    EXPECT_EQ(w.board->noticemoneytex->text, "+" + std::to_string(money) + "$");
    EXPECT_EQ(w.destination->position(), dest);
}

// Full throttle while the job is chosen: the bus stays on its start marker for 1 s, then drives.
TEST(MissionBoard, SpawnHoldPinsTheBusForOneSecond) {
    MissionWorld w;
    w.start(4);
    w.controller().drive({1, 0, 0, 0});
    w.seconds(1);
    Vec3 marker = start_marker(4);
    // Height is left out, since the bus may settle on its wheels without having left the marker.
    auto offset = [&] {
        Vec3 p = w.bus->position();
        return glm::length(Vec3(p.x - marker.x, 0, p.z - marker.z));
    };
    EXPECT_GT(offset(), 0.3f);  // it was driving off before the job
    double chosen = w.now();
    w.board->job1();
    float worst = 0;
    while (w.now() < chosen + 1 - 1e-9) {
        w.frame();
        // The frame that reaches the full second is left out here, because the hold ends in it.
        if (w.now() < chosen + 1 - 1e-9) {
            EXPECT_TRUE(w.board->spawnactive) << w.now() - chosen;
            // The bus had already driven off when the job was chosen. The first 0.03 s, longer
            // than one fixed step of 0.02 s, leave time to bring it back to the marker.
            if (w.now() > chosen + 0.03) worst = std::max(worst, offset());
        }
    }
    EXPECT_FALSE(w.board->spawnactive);
    EXPECT_LT(worst, 0.1f);
    // The throttle set at the start is still down, so the bus has to pull away without new input.
    w.seconds(2);
    EXPECT_GT(offset(), 1.0f);
}

TEST(MissionBoard, ClutchAndSteeringOperationsByName) {
    struct Case {
        const char* op;
        float clutch;
        float smoothing;
    } cases[] = {{"clutchinteriageri", 0.7f, 1.5f},
                 {"clutchinteriadüz", 0.9f, 1.5f},
                 {"setsteersmoothup", 0.25f, 2},
                 {"setsteersmoothdown", 0.25f, 1}};
    MissionWorld w;
    w.start(0);
    for (const Case& c : cases) {
        // Both values are reset before each operation to numbers that no operation sets, so a case
        // also shows that the other value was left alone.
        w.controller().clutchInertia = 0.25f;
        w.controller().steerSmoothing = 1.5f;
        ASSERT_TRUE(w.board->call(c.op)) << c.op;
        EXPECT_FLOAT_EQ(w.controller().clutchInertia, c.clutch) << c.op;
        EXPECT_FLOAT_EQ(w.controller().steerSmoothing, c.smoothing) << c.op;
    }
}

}  // namespace
}  // namespace citybus::testing
