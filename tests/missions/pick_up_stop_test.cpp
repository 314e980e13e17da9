#include <gtest/gtest.h>

#include <map>

#include "mission_world.h"

namespace citybus::testing {
namespace {

constexpr double kFrame = MissionWorld::kFrame;

// A job chosen at location 0, its stop made and started, the spawn hold over.
jobtrigger& choose_job(MissionWorld& w) {
    w.start(0);
    w.board->job1();
    w.seconds(1.1);
    jobtrigger* stop = w.stop();
    EXPECT_NE(stop, nullptr);
    return *stop;
}

TEST(PickUpStop, StartHidesSeatsWaitsPassengersAndDrawsTheLineToTheStop) {
    MissionWorld w;
    for (auto& s : w.seats) s->set_active(true);
    jobtrigger& stop = choose_job(w);
    EXPECT_EQ(stop.toplamyolcu, 4);
    EXPECT_EQ(stop.Player.get(), w.bus.get());
    EXPECT_EQ(stop.gamemanager.get(), w.gamemanager.get());
    EXPECT_EQ(stop.missioncode.get(), w.board.get());
    EXPECT_EQ(stop.yolcucam.get(), w.yolcucam.get());
    EXPECT_EQ(stop.yolcucam2.get(), w.yolcucam2.get());
    for (auto& s : w.seats) EXPECT_FALSE(s->active_self());
    for (auto& p : stop.peoples) {
        EXPECT_TRUE(p->get_component<npc>()->idle);
        EXPECT_EQ(p->get_component<npc>()->jobcode.get(), &stop);  // its own stop, not the template
    }
    EXPECT_TRUE(w.board->startliner->active_self());
    auto& line = *w.board->startliner->get_component<LineWayPoint>();
    EXPECT_EQ(line.CheckPoints[0].get(), w.bus.get());
    EXPECT_EQ(line.CheckPoints[1].get(), &stop.object());
}

TEST(PickUpStop, HintFollowsTheBusAndOneSensorDoesNotPark) {
    MissionWorld w;
    jobtrigger& stop = choose_job(w);
    SceneObject& place = stop.object();
    // 7 m forward: the front sensor is covered, the rear one is not.
    w.bus->get_component<Rigidbody>()->teleport(place.position() + Vec3(0, 0.1f, 7), place.rotation());
    w.seconds(0.5);
    EXPECT_TRUE(w.board->busortala->active_self());
    EXPECT_TRUE(stop.col1code->col1);
    EXPECT_FALSE(stop.col2code->col2);
    EXPECT_EQ(w.body().constraints, RigidbodyConstraints::None);
    EXPECT_FALSE(w.door().open);
    EXPECT_TRUE(w.controller().engineRunning);
    w.drive_away(start_marker(0));
    w.seconds(0.1);
    EXPECT_FALSE(w.board->busortala->active_self());
    EXPECT_FALSE(stop.col1code->col1);
}

// Four passengers, from the step in which both sensors hold the bus: passenger 0 sent at 0 s and
// again at 1 s, passengers 1..3 at 2, 3, 4 s with their seated figures; second camera at parking,
// first from 1.5 s, second again at the third boarding; door close and engine start at the fourth
// boarding; the job started and the stop gone 2 s later.
TEST(PickUpStop, FourPassengersBoardOnTheTimeline) {
    MissionWorld w;
    jobtrigger& stop_ref = choose_job(w);
    Ref<jobtrigger> stop = stop_ref;
    std::vector<Ref<npc>> people;
    for (auto& p : stop->peoples) people.push_back(p->get_component<npc>());
    w.controller().drive({1, 0, 0, 0});  // the player holds the gas: the bus must not leave
    w.gas->pressed = true;
    w.park_at(stop->object());

    double parked = -1;
    std::map<std::string, std::vector<double>> seen;  // event -> game times
    auto at = [&](const std::string& what, double t) { seen[what].push_back(t - parked); };
    std::vector<bool> was_walking(4, false), was_entering(4, false), was_seated(4, false);
    int boarded = 0, sent_index = 0;
    bool cam1 = false, cam2 = false, drivecanvas = true;
    Vec3 parked_at{0};
    float drift = 0;
    w.after_frame = [&] {
        if (parked < 0) {
            if (!w.door().open) return;
            parked = w.step_time();
            parked_at = w.bus->position();
            // Passenger 0 walks already; clear the flag so its second sending shows.
            people[0]->yuru = false;
            was_walking[0] = true;
            at("sent0", parked);
            sent_index = stop->seciliyolcu;
        }
        double t = w.now();
        for (int i = 0; i < 4; ++i) {
            if (people[i]) {
                if (people[i]->yuru && !was_walking[i]) at("sent" + std::to_string(i), t);
                if (people[i]->enter && !was_entering[i]) at("enter" + std::to_string(i), w.step_time());
                was_walking[i] = people[i]->yuru;
                was_entering[i] = people[i]->enter;
            }
            bool seated = w.seats[i]->active_self();
            if (seated && !was_seated[i]) at("seat" + std::to_string(i), t);
            was_seated[i] = seated;
        }
        if (stop) {
            if (stop->seciliyolcu != sent_index) at("index" + std::to_string(stop->seciliyolcu), t);
            sent_index = stop->seciliyolcu;
            if (stop->binenyolcu != boarded) {
                boarded = stop->binenyolcu;
                at("boarded" + std::to_string(boarded), t);
                if (boarded == 3) {
                    EXPECT_FALSE(w.camera_enabled(w.yolcucam));
                    EXPECT_TRUE(w.camera_enabled(w.yolcucam2));
                }
                if (boarded == 4) {
                    EXPECT_TRUE(w.door().close);
                    EXPECT_TRUE(w.controller().engineRunning);
                    EXPECT_TRUE(w.gamemanager->drivecanvas->active_self());
                    EXPECT_FALSE(w.molases->is_playing());
                    for (auto& s : w.seats) EXPECT_TRUE(s->active_self());
                    EXPECT_FALSE(w.board->missionstarted);
                }
            }
        }
        bool c1 = w.camera_enabled(w.yolcucam), c2 = w.camera_enabled(w.yolcucam2);
        if (c1 && !cam1) at("cam1", t);
        if (c2 && !cam2) at("cam2", t);
        cam1 = c1;
        cam2 = c2;
        bool dc = w.gamemanager->drivecanvas->active_self();
        if (dc != drivecanvas) at(dc ? "drive_on" : "drive_off", t);
        drivecanvas = dc;
        if (w.board->missionstarted && seen["started"].empty()) at("started", t);
        if (!stop && seen["gone"].empty()) at("gone", t);
        if (w.announce->is_playing() && seen["announce"].empty()) at("announce", t);
        if (parked >= 0 && stop && stop->binenyolcu < 4)
            drift = std::max(drift, distance(w.bus->position(), parked_at));
    };
    ASSERT_TRUE(w.run_until([&] { return !seen["gone"].empty(); }, 20));

    // The parking step itself: engine off, pedal released, bus held, driving camera off, door asked open.
    auto near = [&](const char* what, double when) {
        ASSERT_FALSE(seen[what].empty()) << what;
        EXPECT_GE(seen[what][0], when - 1e-6) << what;
        EXPECT_LT(seen[what][0], when + kFrame + 1e-6) << what;
    };
    near("sent0", 0);
    near("seat0", 0);
    // Sent again at 1 s: the index went back to 0 at parking and steps 1, 2, 3, 4 a second apart.
    ASSERT_EQ(seen["sent0"].size(), 2u);
    EXPECT_NEAR(seen["sent0"][1], 1, kFrame + 1e-6);
    for (int k = 1; k <= 3; ++k) {
        near(("sent" + std::to_string(k)).c_str(), k + 1);
        near(("seat" + std::to_string(k)).c_str(), k + 1);
    }
    near("index1", 1);
    near("index2", 2);
    near("index3", 3);
    near("index4", 4);
    // Each passenger counts as aboard 1.5 s after it reached the door.
    for (int k = 0; k < 4; ++k) {
        std::string i = std::to_string(k);
        ASSERT_EQ(seen["enter" + i].size(), 1u) << k;
        ASSERT_EQ(seen["boarded" + std::to_string(k + 1)].size(), 1u) << k;
        EXPECT_NEAR(seen["boarded" + std::to_string(k + 1)][0] - seen["enter" + i][0], 1.5, kFrame + 1e-6)
            << k;
    }
    // Cameras: second from parking, first from 1.5 s, second again at the third boarding, none at the end.
    near("cam2", 0);
    near("cam1", 1.5);
    ASSERT_EQ(seen["cam2"].size(), 2u);
    EXPECT_NEAR(seen["cam2"][1], seen["boarded3"][0], 1e-9);
    near("drive_off", 0.5);
    EXPECT_NEAR(seen["drive_on"][0], seen["boarded4"][0], 1e-9);
    near("announce", 2);
    EXPECT_NEAR(seen["started"][0], seen["boarded4"][0] + 2, kFrame + 1e-6);
    EXPECT_NEAR(seen["gone"][0], seen["started"][0], 1e-9);
    EXPECT_LT(drift, 0.05f);  // held in place while the gas is down

    // After the stop: wheels back, cameras off, bus free, driving camera on, hint off.
    EXPECT_FALSE(w.camera_enabled(w.yolcucam));
    EXPECT_FALSE(w.camera_enabled(w.yolcucam2));
    EXPECT_EQ(w.body().constraints, RigidbodyConstraints::None);
    EXPECT_TRUE(w.drivecam->active_self());
    EXPECT_FALSE(w.board->busortala->active_self());
    EXPECT_FLOAT_EQ(w.wheels[1]->suspensionDistance, w.door().susp1);
    EXPECT_FLOAT_EQ(w.wheels[3]->suspensionDistance, w.door().susp2);
    EXPECT_EQ(w.engine.find_all<jobtrigger>(true).size(), 0u);
}

TEST(PickUpStop, ParkingStepStopsAndHoldsTheBusOnce) {
    MissionWorld w;
    jobtrigger& stop = choose_job(w);
    w.gas->pressed = true;
    w.park_at(stop.object());
    ASSERT_TRUE(w.run_until([&] { return w.door().open; }, 1));
    EXPECT_FALSE(w.gas->pressed);
    EXPECT_FALSE(w.controller().engineRunning);
    EXPECT_EQ(w.body().constraints, RigidbodyConstraints::FreezePosition);
    EXPECT_FALSE(w.drivecam->active_self());
    EXPECT_FALSE(w.board->startliner->active_self());
    EXPECT_FALSE(w.board->busortala->active_self());
    EXPECT_FALSE(stop.parkico->active_self());
    EXPECT_TRUE(w.molases->is_playing());
    EXPECT_FALSE(stop.col1code->col1);
    EXPECT_FALSE(stop.col2code->col2);
    // Standing on both sensors does not start it again: the first passenger's walk is not restarted.
    w.frame();
    EXPECT_EQ(w.body_anim->get_component<Animator>()->current_state(), "opendoor");
    int sent = stop.seciliyolcu;
    w.seconds(0.9);
    EXPECT_EQ(stop.seciliyolcu, sent);
    EXPECT_FALSE(w.door().open);
    EXPECT_FALSE(w.board->busortala->active_self());
}

// The dip comes from the step that sees the count change: two boardings between two steps, one dip.
TEST(PickUpStop, OneDipPerStepThatSeesTheCountChange) {
    MissionWorld w;
    jobtrigger& stop = choose_job(w);
    w.frames(3);
    float rest = w.wheels[1]->suspensionDistance;
    stop.binenyolcu += 2;
    ASSERT_TRUE(w.run_until([&] { return w.wheels[1]->suspensionDistance < rest - 0.01f; }, 0.1));
    EXPECT_NEAR(w.wheels[1]->suspensionDistance, rest - 0.1f, 1e-5);
    EXPECT_NEAR(w.wheels[3]->suspensionDistance, rest - 0.1f, 1e-5);
    w.seconds(0.1);
    stop.binenyolcu += 1;
    w.seconds(0.1);
    EXPECT_NEAR(w.wheels[1]->suspensionDistance, rest - 0.2f, 1e-5);
    w.seconds(0.5);
    EXPECT_FLOAT_EQ(w.wheels[1]->suspensionDistance, rest);
    EXPECT_FLOAT_EQ(w.wheels[3]->suspensionDistance, rest);
}

// One passenger standing close to the door is aboard before 2 s: the announcement is dropped with
// the other pending calls.
TEST(PickUpStop, QuickBoardingCancelsThePendingAnnouncement) {
    WorldOptions o;
    o.boarding = 1;
    MissionWorld w(o);
    w.stop_template->find("passenger0")->set_local_position({3.2f, 0, 4.5f});
    jobtrigger& stop = choose_job(w);
    w.park_at(stop.object());
    ASSERT_TRUE(w.run_until([&] { return w.door().open; }, 1));
    double parked = w.step_time();
    ASSERT_TRUE(w.run_until([&] { return stop.binenyolcu == 1; }, 3));
    EXPECT_LT(w.now() - parked, 2);
    EXPECT_FALSE(stop.IsCallPending("bildirimses"));
    EXPECT_TRUE(stop.IsCallPending("sil"));
    w.seconds(2.5);
    EXPECT_FALSE(w.announce->is_playing());
    EXPECT_TRUE(w.board->missionstarted);
}

}  // namespace
}  // namespace citybus::testing
