/*
 * Checks a LineRenderer's point list, its handling of bad arguments and its width and position
 * results through its public calls, without running a frame.
 */
#include "platform/render/line_renderer.h"

#include <gtest/gtest.h>

namespace citybus {
namespace {

TEST(LineRendererTest, PointsAddedByAResizeAreAtTheOrigin) {
    Engine engine;
    LineRenderer& line = engine.create_object("route").add_component<LineRenderer>();
    line.set_positions({{1, -5, 2}, {3, -5, 4}, {5, -5, 6}});
    line.set_position_count(5);
    ASSERT_EQ(line.position_count(), 5);
    EXPECT_EQ(line.get_position(2), Vec3(5, -5, 6));  // kept
    EXPECT_EQ(line.get_position(3), Vec3(0));
    EXPECT_EQ(line.get_position(4), Vec3(0));

    // Shrinking and growing again must not bring old points back.
    line.set_position_count(1);
    // Points 1 and 2 held (3, -5, 4) and (5, -5, 6) before the cut, so the zeros below show that
    // growing fills the new slots instead of uncovering old values.
    line.set_position_count(3);
    EXPECT_EQ(line.get_position(0), Vec3(1, -5, 2));
    EXPECT_EQ(line.get_position(1), Vec3(0));
    EXPECT_EQ(line.get_position(2), Vec3(0));

    line.set_position(1, {7, -5, 7});
    EXPECT_EQ(line.get_position(1), Vec3(7, -5, 7));
}

TEST(LineRendererTest, BadIndicesAndCountsAreLoggedAndHarmless) {
    Engine engine;
    LineRenderer& line = engine.create_object("route").add_component<LineRenderer>();
    line.set_position_count(2);
    // Of two points the valid indices are 0 and 1, so 2 is the first past the end and -1 the first
    // before the start.
    line.set_position(2, {9, 9, 9});
    line.set_position(-1, {9, 9, 9});
    EXPECT_EQ(line.position_count(), 2);
    EXPECT_EQ(line.get_position(5), Vec3(0));
    EXPECT_TRUE(engine.log().contains("LineRenderer on 'route': no point 2 of 2"));
    line.set_position_count(-3);
    EXPECT_EQ(line.position_count(), 0);
    EXPECT_TRUE(engine.log().contains("LineRenderer on 'route': point count -3 taken as 0"));
}

TEST(LineRendererTest, WidthAndSpace) {
    Engine engine;
    SceneObject& o = engine.create_object("guide");
    o.set_position({10, 0, 0});
    LineRenderer& line = o.add_component<LineRenderer>();
    line.startWidth = 50;
    line.endWidth = 200;
    line.widthMultiplier = 30;
    EXPECT_FLOAT_EQ(line.width_at(0), 1500);
    // Halfway, the width is the mean of both ends times the multiplier: (50 + 200) / 2 * 30 =
    // 3750.
    EXPECT_FLOAT_EQ(line.width_at(0.5f), 3750);
    EXPECT_FLOAT_EQ(line.width_at(1), 6000);

    line.set_positions({{1, 2, 3}});
    EXPECT_EQ(line.world_position(0), Vec3(1, 2, 3));
    line.useWorldSpace = false;
    // The object's x of 10 is now added to the stored point's 1.
    EXPECT_EQ(line.world_position(0), Vec3(11, 2, 3));
}

}  // namespace
}  // namespace citybus
