/*
 * Checks a guide object whose LineWayPoint draws its LineRenderer through a list of checkpoint
 * objects. The tests run single 0.02 s frames and read the points back. Each point sits 0.75 below
 * its checkpoint's local position.
 */
#include "navigation/line_way_point.h"

#include <gtest/gtest.h>

namespace citybus {
namespace {

class StraightLine : public ::testing::Test {
protected:
    StraightLine() {
        bus.set_position({4, 1, 2});
        stop.set_position({-6, 0, 30});
        line = &guide.add_component<LineRenderer>();
        line->useWorldSpace = false;
        line->widthMultiplier = 1;
        way = &guide.add_component<LineWayPoint>();
        way->CheckPoints = {Ref<SceneObject>(bus), Ref<SceneObject>(stop)};
    }
    void step() { engine.frame(0.02); }

    // The engine is declared first because the initialisers below create their objects in it, and
    // the constructor body then uses those references.
    Engine engine;
    SceneObject& bus = engine.create_object("bus");
    SceneObject& stop = engine.create_object("stop");
    SceneObject& guide = engine.create_object("startliner");
    LineRenderer* line = nullptr;
    LineWayPoint* way = nullptr;
};

TEST_F(StraightLine, JoinsTheBusAndTheStopJustBelowThem) {
    step();
    EXPECT_EQ(way->linecode.get(), line);
    ASSERT_EQ(line->position_count(), 2);
    EXPECT_EQ(way->CheckPointVectors.size(), 2u);
    EXPECT_TRUE(line->useWorldSpace);
    EXPECT_FLOAT_EQ(line->widthMultiplier, 4);
    EXPECT_EQ(line->get_position(0), Vec3(4, 0.25f, 2));
    EXPECT_EQ(line->get_position(1), Vec3(-6, -0.75f, 30));

    // The bus drives on: the line follows in the next step.
    bus.set_position({10, 1, 5});
    step();
    EXPECT_EQ(line->get_position(0), Vec3(10, 0.25f, 5));
}

// The marker's world position is (101, 7, 103), yet the point comes out at (1, 1.25, 3): the local
// (1, 2, 3) lowered by 0.75, with the parent's offset left out.
TEST_F(StraightLine, ChildCheckPointsAreTakenRelativeToTheirParent) {
    auto& parent = engine.create_object("stoproot");
    parent.set_position({100, 5, 100});
    auto& marker = engine.create_object("marker", &parent);
    marker.set_local_position({1, 2, 3});
    way->CheckPoints[1] = marker;
    step();
    EXPECT_EQ(line->get_position(1), Vec3(1, 1.25f, 3));
}

// Two frames run after the destroy, so the old point has to survive repeated updates.
TEST_F(StraightLine, AMissingCheckPointKeepsItsLastPoint) {
    step();
    engine.destroy(stop);
    step();
    step();
    EXPECT_EQ(line->get_position(1), Vec3(-6, -0.75f, 30));
    EXPECT_EQ(line->get_position(0), Vec3(4, 0.25f, 2));
}

// Builds its own engine because the fixture's guide comes with a LineRenderer.
TEST(StraightLineAlone, WithoutALineRendererItSaysSoAndDrawsNothing) {
    Engine engine;
    auto& guide = engine.create_object("startliner");
    auto& bus = engine.create_object("bus");
    guide.add_component<LineWayPoint>().CheckPoints = {Ref<SceneObject>(bus)};
    engine.frame(0.02);
    engine.frame(0.02);
    EXPECT_TRUE(engine.log().contains(
        "LineWayPoint on 'startliner': no line renderer on its object; nothing is drawn"));
}

}  // namespace
}  // namespace citybus
