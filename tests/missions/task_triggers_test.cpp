/*
 * Puts the bus or a crate into trigger boxes and checks which location the job board then works
 * from. One box opens the board and holds the bus, the other only renews the list while driving
 * goes on. A teleport alone changes nothing on the board, so each test runs some frames before it
 * looks.
 */
#include <gtest/gtest.h>

#include "mission_world.h"

namespace citybus::testing {
namespace {

// Sets the bus 0.1 m above the trigger's position with no rotation; the expected job distances use
// the same offset.
void drive_into(MissionWorld& w, SceneObject& trigger) {
    w.bus->get_component<Rigidbody>()->teleport(trigger.position() + Vec3(0, 0.1f, 0), Quat(1, 0, 0, 0));
}

TEST(TaskTriggers, TaskStartListsJobsFromItsLocationAndOpensTheBoard) {
    MissionWorld w;
    w.start(0);
    // Both screens are switched on first, so finding them off later shows that the trigger closed
    // them.
    w.menu->pausecanvas->set_active(true);
    w.result->object().set_active(true);
    drive_into(w, *w.task_start_box);
    w.seconds(0.2);
    EXPECT_EQ(w.board->spawnpoint, 2);
    EXPECT_EQ(w.board->trailerselectpoint.get(), w.stop_points[2].get());
    // Slot k normally holds stop k + 1, but the slot of the current location gets stop 0 instead.
    // At location 2, slot 1 would offer stop 2 itself, so it holds 0.
    int expected[] = {1, 0, 3, 4, 5};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(w.board->MissionTargets[k].get(), w.stop_points[expected[k]].get()) << k;
        // From where the bus stood when it drove in, not from the stop point.
        float d =
            distance(w.task_start_box->position() + Vec3(0, 0.1f, 0), w.stop_points[expected[k]]->position());
        // Pay is 5 per whole metre: 100.7 m is cut to 100 and gives 500. The tolerance of 5 allows
        // for one metre of difference.
        EXPECT_NEAR(w.board->missionmoney[k], 5 * static_cast<int>(d), 5) << k;
    }
    EXPECT_FALSE(w.menu->drivecanvas->active_self());
    EXPECT_FALSE(w.menu->pausecanvas->active_self());
    EXPECT_FALSE(w.result->object().active_self());
    EXPECT_TRUE(w.menu->missioncanvas->active_self());
    EXPECT_TRUE(w.menu->blurcode->enabled());
    EXPECT_EQ(w.body().constraints, RigidbodyConstraints::FreezePosition);
}

TEST(TaskTriggers, TaskStartFinishUpdatesTheListSilently) {
    MissionWorld w;
    w.start(0);
    drive_into(w, *w.task_start_finish_box);
    w.seconds(0.2);
    EXPECT_EQ(w.board->spawnpoint, 4);
    int expected[] = {1, 2, 3, 0, 5};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(w.board->MissionTargets[k].get(), w.stop_points[expected[k]].get()) << k;
    EXPECT_TRUE(w.menu->drivecanvas->active_self());
    EXPECT_FALSE(w.menu->missioncanvas->active_self());
    EXPECT_FALSE(w.menu->blurcode->enabled());
    EXPECT_EQ(w.body().constraints, RigidbodyConstraints::None);
    // A later job starts from the new location's stop point.
    w.board->job1();
    // The stop exists as soon as job1 returns, with no frame run in between.
    ASSERT_NE(w.stop(), nullptr);
    EXPECT_EQ(w.stop()->object().position(), w.stop_points[4]->position());
}

TEST(TaskTriggers, OnlyTheBusAndOnlyWhileNoJobRuns) {
    {
        MissionWorld w;
        w.start(0);
        // Another body: a crate dropped into the trigger.
        SceneObject& crate = w.engine.create_object("crate");
        crate.set_position(w.task_start_box->position() + Vec3(0, 1, 0));
        crate.add_component<Rigidbody>().mass = 50;
        crate.add_component<BoxCollider>();
        w.seconds(0.5);
        EXPECT_EQ(w.board->spawnpoint, 0);
        EXPECT_FALSE(w.menu->missioncanvas->active_self());
        // The same body under the bus's body name does count: it was inside.
        crate.set_name("carcol");
        // Takes the crate away for 0.1 s so that its return is a new entry under the new name.
        crate.get_component<Rigidbody>()->teleport({0, 5, 0}, Quat(1, 0, 0, 0));
        w.seconds(0.1);
        crate.get_component<Rigidbody>()->teleport(w.task_start_box->position() + Vec3(0, 1, 0),
                                                   Quat(1, 0, 0, 0));
        w.seconds(0.1);
        EXPECT_EQ(w.board->spawnpoint, 2);
    }
    {
        MissionWorld w;
        w.start(0);
        w.board->job1();
        w.seconds(1.1);  // past the spawn hold
        drive_into(w, *w.task_start_box);
        w.seconds(0.3);
        EXPECT_EQ(w.board->spawnpoint, 0);
        EXPECT_FALSE(w.menu->missioncanvas->active_self());
        // The running job keeps its own starting point, as the trigger leaves the board untouched.
        EXPECT_EQ(w.board->trailerselectpoint.get(), w.stop_points[0].get());
    }
}

}  // namespace
}  // namespace citybus::testing
