/*
 * Plays jobs through to the drop-off in a small driving world and checks the timing of the
 * unloading, the pay, and the state the bus, board and panels are left in. Each test builds its
 * own MissionWorld and places the bus with start, then has reach_destination take one job from the
 * board button through boarding to the parked destination. From there until_paid runs frames until
 * the result panel opens, and the checks read the world directly. Order matters: a saved value
 * such as the wallet is set before start, and a result panel has to be closed before the next job
 * can be waited for.
 */
#include <gtest/gtest.h>

#include <climits>

#include <map>

#include "mission_world.h"

namespace citybus::testing {
namespace {

constexpr double kFrame = MissionWorld::kFrame;
// State is looked at only after whole frames, so an event is seen up to one frame, about 0.017 s,
// after it was due. The extra 1e-6 absorbs rounding.
constexpr double kSlack = kFrame + 1e-6;

// A quaternion and its negative are the same rotation, hence the absolute value. The limit lets
// through turns that differ by less than about 0.16 degrees.
bool same_turn(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-6f; }

// Everything that happens at a destination with M leaving passengers, timed from the parking step:
// figures out at 1..M s, door closed and second camera at M+1, result at M+2; cameras second from 0,
// first from 1.5, second from 5.5 while the job lasts; and no passenger camera after the job ended.
TEST(DropOff, TimelineByNumberOfLeavingPassengers) {
    // The second camera returns when the door closes at M+1 or at the late switch at 5.5 s,
    // whichever is first: 2 for one passenger, 4 for three, but 5.5 for five, whose door closes at
    // 6. With nobody leaving, the door closes at 1 s while that camera is still on, so there is no
    // second entry.
    struct Case {
        int leaving;
        std::vector<double> cam2_on;  // the second camera switches on
    } cases[] = {{0, {0}}, {1, {0, 2}}, {3, {0, 4}}, {5, {0, 5.5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaving);
        WorldOptions o;
        o.leaving = c.leaving;
        MissionWorld w(o);
        w.start(0);
        ASSERT_TRUE(w.reach_destination());
        // Negative until the bus has parked. Times in `seen` count from that moment, so nothing
        // may be logged before it is set.
        double parked = -1;
        std::map<std::string, std::vector<double>> seen;
        auto at = [&](const std::string& what) { seen[what].push_back(w.now() - parked); };
        size_t out = 0;
        bool cam1 = false, cam2 = false, drive = true, close = false;
        std::vector<bool> seated(6, true);
        w.after_frame = [&] {
            if (parked < 0) {
                if (!w.door().open) return;
                // Parking is noticed in a fixed step, which can lie a little before the frame's
                // own time, so zero is the step's time and not now().
                parked = w.step_time();
                seen["parked"].push_back(w.now() - parked);
            }
            size_t n = w.engine.find_all<npcexit>().size();
            if (n > out) at("out" + std::to_string(n));
            // Keeps the highest count seen, so a figure that disappears and leaves a lower count
            // is not logged again.
            out = std::max(out, n);
            for (int i = 0; i < 6; ++i) {
                bool s = w.seats[i]->active_self();
                // All seats start as taken, so one that is already empty at parking is logged near
                // 0 s and fails its expected time.
                if (!s && seated[i]) at("seat_off" + std::to_string(i));
                seated[i] = s;
            }
            bool c1 = w.camera_enabled(w.yolcucam), c2 = w.camera_enabled(w.yolcucam2);
            if (c1 && !cam1) at("cam1_on");
            if (c2 && !cam2) at("cam2_on");
            // Logged whenever both cameras go dark after one was on. A gap of a single frame while
            // switching between them would add a second entry and break the check for exactly one.
            if (!c1 && !c2 && (cam1 || cam2)) at("cams_off");
            cam1 = c1;
            cam2 = c2;
            bool d = w.menu->drivecanvas->active_self();
            if (!d && drive) at("drive_off");
            drive = d;
            if (w.door().close && !close) at("door_close");
            close = w.door().close;
            // The panel stays open for many frames, so only its first sighting is kept. The
            // announcement below is handled the same way.
            if (w.result->object().active_self() && seen["result"].empty()) at("result");
            if (w.announce->is_playing() && seen["announce"].empty()) at("announce");
        };
        ASSERT_TRUE(w.until_paid());
        // With nobody leaving the result opens at 2 s, so watching goes on to 8 s, well past 5.5.
        w.seconds(6);  // long after the late camera switch would have come

        // The assertion leaves only this lambda, not the test, and keeps the lines after it from
        // reading an empty list.
        auto once_at = [&](const std::string& what, double when) {
            ASSERT_EQ(seen[what].size(), 1u) << what;
            EXPECT_GE(seen[what][0], when - 1e-6) << what;
            EXPECT_LT(seen[what][0], when + kSlack) << what;
        };
        int m = c.leaving;
        for (int k = 1; k <= m; ++k) {
            once_at("out" + std::to_string(k), k);
            once_at("seat_off" + std::to_string(k - 1), k);
        }
        // Only `at` could have created this key, because once_at looks up no more than M figures.
        // Its absence means no extra passenger came out.
        EXPECT_EQ(seen.count("out" + std::to_string(m + 1)), 0u);
        once_at("door_close", m + 1);
        once_at("result", m + 2);
        once_at("drive_off", 0.5);
        // This holds for M = 0 too, where the announcement and the result fall on the same 2 s.
        once_at("announce", 2);
        once_at("cam1_on", 1.5);
        ASSERT_EQ(seen["cam2_on"].size(), c.cam2_on.size());
        for (size_t i = 0; i < c.cam2_on.size(); ++i)
            EXPECT_NEAR(seen["cam2_on"][i], c.cam2_on[i], kSlack) << i;
        // Both off at the end of the job and off for good.
        once_at("cams_off", m + 2);
        EXPECT_FALSE(w.camera_enabled(w.yolcucam));
        EXPECT_FALSE(w.camera_enabled(w.yolcucam2));
    }
}

TEST(DropOff, EndOfJobGivesTheBusBackOnTheDestinationPose) {
    MissionWorld w;
    // Job 1 from location 0 leads to stop point 1. Turning it by 30 degrees shows that the
    // rotation is carried over to the destination and then to the bus, not just the position.
    w.stop_points[1]->set_rotation(euler(0, 30, 0));
    w.start(0);
    ASSERT_TRUE(w.reach_destination());
    EXPECT_TRUE(same_turn(w.destination->rotation(), w.stop_points[1]->rotation()));
    ASSERT_TRUE(w.run_until([&] { return w.door().open; }, 1));
    EXPECT_FALSE(w.controller().engineRunning);
    EXPECT_EQ(w.body().constraints, RigidbodyConstraints::FreezePosition);
    EXPECT_FALSE(w.drivecam->active_self());
    EXPECT_FALSE(w.destination->find("parkico")->active_self());
    EXPECT_TRUE(w.molases->is_playing());
    ASSERT_TRUE(w.until_paid());

    // The bus was dropped in 0.1 m above the destination, so exact equality means it was put on
    // that pose, not left where it settled.
    EXPECT_EQ(w.bus->position(), w.destination->position());
    EXPECT_TRUE(same_turn(w.bus->rotation(), w.destination->rotation()));
    EXPECT_EQ(w.body().constraints, RigidbodyConstraints::None);
    EXPECT_TRUE(w.controller().engineRunning);
    EXPECT_FALSE(w.molases->is_playing());
    EXPECT_TRUE(w.menu->blurcode->enabled());
    EXPECT_FALSE(w.destination->active_self());
    EXPECT_TRUE(w.tasks->active_self());
    EXPECT_TRUE(w.drivecam->active_self());
    EXPECT_FALSE(w.board->missionactive);
    EXPECT_FALSE(w.board->missionstarted);
    EXPECT_FALSE(w.board->busortala->active_self());
    for (auto& s : w.seats) EXPECT_FALSE(s->active_self());
    EXPECT_FLOAT_EQ(w.wheels[1]->suspensionDistance, w.door().susp1);
    EXPECT_FLOAT_EQ(w.wheels[3]->suspensionDistance, w.door().susp2);
    // The driving panel waits for the menu's board close step.
    EXPECT_FALSE(w.menu->drivecanvas->active_self());
    w.seconds(1);
    EXPECT_GT(w.controller().speed, -1.0f);
    w.controller().drive({1, 0, 0, 0});
    w.seconds(2);
    EXPECT_GT(distance(w.bus->position(), w.destination->position()), 1.0f);  // free to drive
}

// The job is 300.5 long and pays for 300 whole units at 5 each, 1500. Every moneyx2 call adds that
// pay once more, 2500 to 4000 to 5500, while its text shows double the pay.
TEST(DropOff, PaysTheJobAndTheDoublePayPaysAgain) {
    MissionWorld w;
    w.engine.save().set_int("money", 1000);
    w.start(0);
    ASSERT_EQ(w.board->missionmoney[0], 1500);
    ASSERT_TRUE(w.reach_destination());
    ASSERT_TRUE(w.until_paid());
    EXPECT_EQ(w.money(), 2500);
    EXPECT_EQ(w.result->moneytex->text, "+1500 $");
    EXPECT_EQ(w.result->adsmonettex->text, "+0 $");
    EXPECT_EQ(w.result->totalmoneytex->text, "2500");
    ASSERT_TRUE(w.result->call("moneyx2"));
    EXPECT_EQ(w.money(), 4000);
    EXPECT_EQ(w.result->adsmonettex->text, "+3000 $");
    EXPECT_EQ(w.result->totalmoneytex->text, "4000");
    w.result->moneyx2();
    EXPECT_EQ(w.money(), 5500);
    EXPECT_EQ(w.result->totalmoneytex->text, "5500");
}

TEST(DropOff, AFullWalletStopsAtTheLargestValue) {
    MissionWorld w;
    // Adding 1500 here would pass INT_MAX by 500, so the sum has to be capped instead of wrapping
    // to a negative number. The bonus text still shows the full 3000.
    w.engine.save().set_int("money", INT_MAX - 1000);
    w.start(0);
    ASSERT_EQ(w.board->missionmoney[0], 1500);
    ASSERT_TRUE(w.reach_destination());
    ASSERT_TRUE(w.until_paid());
    EXPECT_EQ(w.money(), INT_MAX);
    EXPECT_EQ(w.result->totalmoneytex->text, "2147483647");
    w.result->moneyx2();
    EXPECT_EQ(w.money(), INT_MAX);
    EXPECT_EQ(w.result->adsmonettex->text, "+3000 $");
}

TEST(DropOff, RadioIsSilentWhileTheResultIsOpen) {
    MissionWorld w;
    w.start(0);
    EXPECT_FLOAT_EQ(w.radio->volume, 1);
    ASSERT_TRUE(w.reach_destination());
    ASSERT_TRUE(w.until_paid());
    EXPECT_FLOAT_EQ(w.radio->volume, 0);
    w.result->object().set_active(false);
    EXPECT_FLOAT_EQ(w.radio->volume, 1);
}

TEST(DropOff, OneSensorDoesNotPark) {
    MissionWorld w;
    w.start(0);
    ASSERT_TRUE(w.board_passengers());
    ASSERT_TRUE(w.run_until([&] { return w.destination->active_in_hierarchy(); }, 2));
    // The sensors stand 4 m ahead of and behind the middle. From 7 m back, one is 3 m and the
    // other 11 m ahead of the bus's origin, too far apart for it to hold both.
    w.bus->get_component<Rigidbody>()->teleport(w.destination->position() + Vec3(0, 0.1f, -7),
                                                w.destination->rotation());
    w.seconds(1);
    EXPECT_TRUE(w.board->busortala->active_self());
    EXPECT_FALSE(w.door().open);
    EXPECT_TRUE(w.controller().engineRunning);
    EXPECT_FALSE(w.destination->get_component<Finish>()->IsCallPending("yolcuindir"));
}

// A job chosen within 2 s after the last one ended loses its spawnkapat to the board's cancel-all;
// the hold still ends 1 s after it began and the bus drives off.
TEST(DropOff, NextJobSoonAfterTheLastStillEndsItsSpawnHold) {
    // The first four delays fall inside the 2 s window and 2.5 falls outside it, so both ways of
    // ending the hold are covered.
    for (double after : {0.1, 0.9, 1.5, 1.98, 2.5}) {
        SCOPED_TRACE(after);
        MissionWorld w;
        w.start(0);
        ASSERT_TRUE(w.reach_destination());
        ASSERT_TRUE(w.until_paid());
        w.seconds(after);
        w.result->object().set_active(false);
        double chosen = w.now();
        w.board->job2();
        ASSERT_TRUE(w.board->spawnactive);
        ASSERT_TRUE(w.run_until([&] { return !w.board->spawnactive; }, 3));
        EXPECT_NEAR(w.now() - chosen, 1, kSlack);
        EXPECT_FALSE(w.board->IsCallPending("spawnkapat"));
        w.controller().drive({1, 0, 0, 0});
        w.seconds(2);
        EXPECT_GT(distance(w.bus->position(), start_marker(0)), 1.0f);
    }
}

TEST(DropOff, ThreePaidJobsCompleteTheLevel) {
    MissionWorld w;
    // The flag that gets set is numbered one above openlevels, so 7 leads to level8ok.
    w.engine.save().set_int("openlevels", 7);
    w.start(0);
    for (int job = 1; job <= 3; ++job) {
        SCOPED_TRACE(job);
        // Read at the start of each round, so it is still 0 after two paid jobs and only the third
        // may set it.
        EXPECT_EQ(w.engine.save().get_int("level8ok"), 0);
        ASSERT_TRUE(w.reach_destination());
        ASSERT_TRUE(w.until_paid());
        // As the menu's next job does: the result panel closes before the board shows again.
        w.seconds(0.5);
        // until_paid only asks whether the panel is open. Left open, it would count the next job
        // as paid at once.
        w.result->object().set_active(false);
    }
    EXPECT_EQ(w.engine.save().get_int("level8ok"), 1);
    EXPECT_EQ(w.engine.save().get_int("level9ok"), 0);
    EXPECT_EQ(w.engine.save().get_int("level7ok"), 0);
}

}  // namespace
}  // namespace citybus::testing
