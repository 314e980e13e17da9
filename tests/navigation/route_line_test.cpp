/*
 * Tests the route line drawn from the bus's navigation agent to the destination, and the watchdog
 * that replaces such a line when it stalls. In RouteLine the component reads the job and menu
 * flags, the agent's path and the target, and writes the line's points, layer and width and the
 * distance label. These run on separate clocks: the point count and first point follow within a
 * few steps, corner coordinates wait for a periodic refresh, and the hold on the agent has its own
 * cycle. Watchdog uses a bare LineRenderer, whose points the tests move by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../platform/nav_roads.h"
#include "hud/menu_canvas.h"
#include "missions/mission_system.h"
#include "navigation/linerender.h"
#include "navigation/linerenderbug.h"
#include "platform/navigation/navigation_system.h"

namespace citybus::testing {
namespace {

// A road with three right-angle bends: from the bus at (10, 0, 0) the path to (90, 0, 0) has 2
// corners, to (100, 0, 50) 3 and to (200, 0, 190) 5.
NavGeometry zigzag() {
    NavGeometry g;
    add_road(g, {-5, 0, 0}, {105, 0, 0}, 10);
    add_road(g, {100, 0, -5}, {100, 0, 105}, 10);
    add_road(g, {95, 0, 100}, {205, 0, 100}, 10);
    add_road(g, {200, 0, 95}, {200, 0, 205}, 10);
    return g;
}

const Vec3 kTwoCorners{90, 0, 0};
const Vec3 kThreeCorners{100, 0, 50};
const Vec3 kFiveCorners{200, 0, 190};

class RouteLine : public ::testing::Test {
protected:
    // The mesh is built once for the whole suite and installed in each test's engine, so a change
    // to it would reach the tests that follow.
    static void SetUpTestSuite() {
        auto built = NavMesh::build(zigzag());
        ASSERT_TRUE(built.mesh) << built.error;
        s_mesh = built.mesh;
    }
    static void TearDownTestSuite() { s_mesh.reset(); }

    RouteLine() {
        engine.system<NavigationSystem>().install(s_mesh);
        // The board and the menu only hold the flags the line reads here.
        board = &engine.create_object("MissionSystem").add_component<MissionSystem>();
        board->set_enabled(false);
        menu = &engine.create_object("MenuCanvas").add_component<MenuCanvas>();
        menu->set_enabled(false);

        // The navigator is a child of the bus, so moving the bus moves the start of the path with
        // it.
        bus.set_position({10, 0, 0});
        navigator.set_tag("navigator");
        agent = &navigator.add_component<NavMeshAgent>();
        finish.set_tag("Finish");
        finish.set_position(kFiveCorners);
        label.set_tag("disttex");
        distance = &label.add_component<Text>();

        routeobject.set_tag("linerenderer");
        line = &routeobject.add_component<LineRenderer>();
        line->startWidth = line->endWidth = 12;  // the scene's own width
        route = &routeobject.add_component<linerender>();
        route->navmesh = agent;
        route->navmeshreset = 1000;  // no step-counted restarts in these runs
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.02);
    }
    void seconds(float s) { steps(static_cast<int>(std::lround(s / 0.02f))); }
    bool hold() const { return route->navmeshzerobool; }

    static inline std::shared_ptr<NavMesh> s_mesh;
    Engine engine;
    MissionSystem* board = nullptr;
    MenuCanvas* menu = nullptr;
    SceneObject& bus = engine.create_object("bus");
    SceneObject& navigator = engine.create_object("navigator", &bus);
    SceneObject& finish = engine.create_object("Finish");
    SceneObject& label = engine.create_object("disttex");
    SceneObject& routeobject = engine.create_object("RouteLine");
    NavMeshAgent* agent = nullptr;
    Text* distance = nullptr;
    LineRenderer* line = nullptr;
    linerender* route = nullptr;
};

// Clears the agent the fixture set, so the component has to find it by itself. 14 steps end at
// 0.28 s, before the lookup, and 17 at 0.34 s, after it.
TEST_F(RouteLine, FindsItsTargetAgentAndLabelAfterAThirdOfASecond) {
    route->navmesh = nullptr;
    steps(14);
    EXPECT_FALSE(route->bitis);
    EXPECT_FALSE(route->navmesh);
    steps(3);
    EXPECT_EQ(route->bitis.get(), &finish);
    EXPECT_EQ(route->navmesh.get(), agent);
    EXPECT_EQ(route->Distance.get(), distance);
    EXPECT_EQ(route->menucode.get(), menu);
    EXPECT_EQ(route->missioncode.get(), board);
}

TEST_F(RouteLine, MapLineAndLabelFollowTheStartedJob) {
    finish.set_position(kThreeCorners);
    seconds(1);
    // No job under way: off the map layer, and the label says we have arrived.
    EXPECT_EQ(routeobject.layer(), 0);
    EXPECT_FALSE(route->cizgiacik);
    EXPECT_EQ(distance->text, "到达目的地!");

    board->missionactive = board->missionstarted = true;
    steps(1);
    EXPECT_EQ(routeobject.layer(), 10) << "the map line moves in the step the job starts";
    EXPECT_EQ(distance->text, "到达目的地!") << "the label follows one step later";
    steps(1);
    // From the agent at (10, 0, 0) to (100, 0, 50): 102.96 in a straight line.
    EXPECT_EQ(distance->text, "103 m");

    // The label shows the straight distance, not the length of the path: from here to (100, 0, 50)
    // it is sqrt(90 * 90 + 20 * 20) = 92.2, shown as 92 m.
    bus.set_position({10, 0, 30});
    steps(1);
    EXPECT_EQ(distance->text, "92 m");

    // Just missionstarted drops here while missionactive stays true, and that is enough to take
    // the line off the map layer.
    board->missionstarted = false;
    steps(1);
    EXPECT_EQ(routeobject.layer(), 0);
    steps(1);
    EXPECT_EQ(distance->text, "到达目的地!");
}

// A path of two points is a plain straight line and stays hidden. One second per case is enough
// for the count and the visibility, although it is shorter than the 2 s refresh of the
// coordinates.
TEST_F(RouteLine, IsShownOnlyWithMoreThanTwoPoints) {
    struct Case {
        const char* name;
        Vec3 target;
        int points;
        bool shown;
    };
    const Case cases[] = {
        {"straight ahead", kTwoCorners, 2, false},
        {"round one bend", kThreeCorners, 3, true},
        {"round three bends", kFiveCorners, 5, true},
    };
    for (const Case& c : cases) {
        finish.set_position(c.target);
        seconds(1);
        EXPECT_EQ(line->position_count(), c.points) << c.name;
        EXPECT_EQ(line->enabled(), c.shown) << c.name;
    }
}

TEST_F(RouteLine, PointsRunFromTheAgentAtMinusSixThroughTheCornersAtMinusFive) {
    // The wait passes the first 2 s refresh, so the corner coordinates have been written. The
    // expected corners come from the mesh itself, with the same start and end.
    seconds(2.5f);
    const auto corners = s_mesh->find_path(bus.position(), kFiveCorners);
    ASSERT_EQ(corners.size(), 5u);
    ASSERT_EQ(line->position_count(), 5);
    EXPECT_EQ(line->get_position(0), Vec3(10, -6, 0));
    for (int i = 1; i < 5; ++i) {
        const Vec3 p = line->get_position(i);
        EXPECT_FLOAT_EQ(p.y, -5) << "point " << i;
        EXPECT_NEAR(p.x, corners[i].x, 1e-3f) << "point " << i;
        EXPECT_NEAR(p.z, corners[i].z, 1e-3f) << "point " << i;
    }
    EXPECT_FLOAT_EQ(line->widthMultiplier, 30);

    // Point 0 follows the bus every step; the corners wait for the next 2-second refresh.
    bus.set_position({30, 0, 0});
    steps(1);
    EXPECT_EQ(line->get_position(0), Vec3(30, -6, 0));
}

// After each change the test overwrites the width with 7, so a component that wrote it on each
// step would be caught. Opening the map gives 200 and closing it gives 50, not the scene's
// original 12.
TEST_F(RouteLine, BigMapWidensTheLineOncePerChange) {
    steps(3);
    EXPECT_FLOAT_EQ(line->startWidth, 12) << "the scene's width stands until the first change";

    struct Step {
        bool big;
        float expected;  // after the scene wrote 7 in between
    };
    const Step changes[] = {{true, 200}, {false, 50}, {true, 200}};
    for (const Step& s : changes) {
        if (s.big)
            menu->biglineac();
        else
            menu->biglinekapa();
        steps(1);
        EXPECT_FLOAT_EQ(line->startWidth, s.expected);
        EXPECT_FLOAT_EQ(line->endWidth, s.expected);
        EXPECT_EQ(route->bigline, s.big);
        // Not written again while the map stays as it is.
        line->startWidth = line->endWidth = 7;
        steps(5);
        EXPECT_FLOAT_EQ(line->startWidth, 7);
        EXPECT_FLOAT_EQ(line->endWidth, 7);
    }
}

// The agent is off from the first frames, still off at 0.44 s and back on by 0.64 s. The hold is a
// separate cycle: on until 3 s, off until 23 s, then on again until 26 s.
TEST_F(RouteLine, AgentRestartsAtOnceAndTheHoldRunsThreeSecondsInTwentyThree) {
    steps(2);
    EXPECT_FALSE(agent->enabled()) << "switched off on the first frame";
    seconds(0.4f);
    EXPECT_FALSE(agent->enabled());
    seconds(0.2f);
    EXPECT_TRUE(agent->enabled()) << "back on 0.5 s later";

    // The hold pulls the agent back to the bus while it lasts.
    navigator.set_local_position({3, 0, 0});
    steps(1);
    EXPECT_EQ(navigator.local_position(), Vec3(0));
    EXPECT_TRUE(hold());

    struct Moment {
        float at;
        bool held;
    };
    const Moment moments[] = {{2.9f, true}, {3.1f, false}, {22.9f, false}, {23.1f, true}, {26.1f, false}};
    for (const Moment& m : moments) {
        // Advances by the difference to the engine's clock, so the entries are absolute times and
        // must be in ascending order.
        seconds(m.at - static_cast<float>(engine.time().time));
        EXPECT_EQ(hold(), m.held) << "at " << m.at << " s";
    }
    navigator.set_local_position({3, 0, 0});
    steps(1);
    EXPECT_EQ(navigator.local_position(), Vec3(3, 0, 0)) << "left alone between holds";
}

TEST_F(RouteLine, NoPathLeavesTheCornersAndEndsTheRefresh) {
    seconds(2.5f);
    ASSERT_EQ(line->position_count(), 5);
    // The target leaves the road network: no path from here on.
    finish.set_position({600, 0, 600});
    // Four seconds contain at least one 2 s refresh. That refresh finds no path and leaves no
    // further call pending.
    seconds(4);
    EXPECT_EQ(line->position_count(), 0);
    EXPECT_FALSE(route->IsCallPending("GPSAYARLA"));
    finish.set_position(kFiveCorners);
    // The point count comes back within two steps, but the coordinates stay at zero because no
    // refresh is pending to fill them.
    steps(2);
    EXPECT_EQ(line->position_count(), 5);
    EXPECT_EQ(line->get_position(2), Vec3(0)) << "until a restart starts another refresh";
}

// --- watchdog ------------------------------------------------------------------------------------

class Watchdog : public ::testing::Test {
protected:
    Watchdog() {
        board = &engine.create_object("MissionSystem").add_component<MissionSystem>();
        board->set_enabled(false);
        auto& original = engine.create_template("RouteLineTemplate");
        original.set_tag("linerenderer");
        original.add_component<LineRenderer>();
        routeobject.set_tag("linerenderer");
        routeobject.set_position({0, 40, 0});
        line = &routeobject.add_component<LineRenderer>();
        line->set_position_count(4);  // points 1 and 2 at the origin: nothing refreshes them
        dog = &holder.add_component<Linerenderbug>();
        dog->linerendertemplate = original;
        // The holder stands away from the line, so the rebuilt line's world position shows that
        // the stored position was restored and the holder's was not taken.
        holder.set_position({5, 0, 5});
    }
    void seconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / 0.02f)); i < n; ++i) engine.frame(0.02);
    }

    Engine engine;
    MissionSystem* board = nullptr;
    SceneObject& holder = engine.create_object("Linerenderbug");
    SceneObject& routeobject = engine.create_object("RouteLine");
    LineRenderer* line = nullptr;
    Linerenderbug* dog = nullptr;
};

// The countdown lasts 5 s: at 4.9 s the old line is still selected, and at 5.1 s a copy has
// replaced it under the holder and gerisay is back at 5.
TEST_F(Watchdog, RebuildsALineStalledForFiveSecondsOfAStartedJob) {
    const Ref<SceneObject> stalled = routeobject;
    board->missionactive = board->missionstarted = true;
    seconds(4.9f);
    EXPECT_EQ(dog->selectlinerender, stalled);
    EXPECT_EQ(dog->startlinerenderposition, Vec3(0, 40, 0));
    seconds(0.2f);
    SceneObject* fresh = dog->selectlinerender.get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(stalled) << "the stalled line is destroyed";
    EXPECT_EQ(fresh->parent(), &holder);
    EXPECT_EQ(fresh->position(), Vec3(0, 40, 0));
    EXPECT_EQ(engine.find_with_tag("linerenderer"), fresh);
    EXPECT_FLOAT_EQ(dog->gerisay, 5);
}

// Each case fails at least one condition, and 6 s is longer than the countdown, so a wrongly
// running count would replace the line and change selectlinerender.
TEST_F(Watchdog, StaysQuietUnlessTheFirstTwoPointsSitAtZeroDuringAStartedJob) {
    struct Case {
        const char* name;
        bool active, started;
        int points;
        Vec3 second;  // point 2
    };
    const Case cases[] = {
        {"no job", false, false, 4, Vec3(0)},
        {"chosen, not started", true, false, 4, Vec3(0)},
        {"only two points", true, true, 2, Vec3(0)},
        {"second point refreshed", true, true, 4, Vec3(12, -5, 3)},
    };
    for (const Case& c : cases) {
        board->missionactive = c.active;
        board->missionstarted = c.started;
        line->set_position_count(c.points);
        if (c.points > 2) line->set_position(2, c.second);
        seconds(6);
        EXPECT_EQ(dog->selectlinerender.get(), &routeobject) << c.name;
    }
}

// After 4 s, one second is left on the count. Moving point 1 to x 8 for 0.1 s puts it back to 5,
// so another 4.5 s must not rebuild the line, while 5.1 s must.
TEST_F(Watchdog, ACountInterruptedByARefreshStartsOver) {
    const Ref<SceneObject> watched = routeobject;
    board->missionactive = board->missionstarted = true;
    seconds(4);
    line->set_position(1, {8, -5, 0});
    seconds(0.1f);
    EXPECT_FLOAT_EQ(dog->gerisay, 5);
    // The point's y is -5 here and it still counts as stalled, so a lowered height alone does not
    // pass for a refresh.
    line->set_position(1, {0, -5, 0});
    seconds(4.5f);
    EXPECT_EQ(dog->selectlinerender, watched);
    seconds(0.6f);
    EXPECT_FALSE(watched);
    EXPECT_TRUE(dog->selectlinerender);
}

}  // namespace
}  // namespace citybus::testing
