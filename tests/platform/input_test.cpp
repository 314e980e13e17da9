/*
 * Feeds keys, mouse buttons, touches and axis values into the input model and checks what a game
 * would read back. Events change the state at once, while engine.frame() ends whatever lasts a
 * single frame: presses, releases, touch movement and ended touches. The tests therefore read
 * before and after a frame to tell the two kinds of state apart.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

namespace citybus::testing {
namespace {

// Members are initialised in this order, so input() is called when the Engine already exists.
class InputModel : public ::testing::Test {
protected:
    Engine engine;
    Input& in = input();
};

TEST_F(InputModel, PressesLastOneFrameAndHoldsLastUntilRelease) {
    in.key_down(Key::W);
    EXPECT_TRUE(in.key(Key::W));
    EXPECT_TRUE(in.key_pressed(Key::W));
    // The frame clears the pressed mark but not the held state, so a key held for many frames
    // counts as pressed in the first one only.
    engine.frame(1.0 / 60);
    EXPECT_TRUE(in.key(Key::W));
    EXPECT_FALSE(in.key_pressed(Key::W));
    in.key_up(Key::W);
    EXPECT_TRUE(in.key_released(Key::W));
    EXPECT_FALSE(in.key(Key::W));
    engine.frame(1.0 / 60);
    EXPECT_FALSE(in.key_released(Key::W));

    // A tap inside one frame: pressed and released, not held.
    in.key_down(Key::Space);
    in.key_up(Key::Space);
    EXPECT_TRUE(in.key_pressed(Key::Space));
    EXPECT_TRUE(in.key_released(Key::Space));
    EXPECT_FALSE(in.key(Key::Space));

    in.mouse_down(MouseButton::Left);
    EXPECT_TRUE(in.mouse_pressed(MouseButton::Left));
    engine.frame(1.0 / 60);
    EXPECT_TRUE(in.mouse_button(MouseButton::Left));
    EXPECT_FALSE(in.mouse_pressed(MouseButton::Left));
}

TEST_F(InputModel, TouchesGoThroughTheirPhases) {
    in.touch_down(7, {100, 200});
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    engine.frame(1.0 / 60);
    EXPECT_EQ(in.touch(7)->phase, TouchPhase::Stationary);
    in.touch_move(7, {110, 190});
    in.touch_move(7, {130, 180});
    EXPECT_EQ(in.touch(7)->phase, TouchPhase::Moved);
    // Moves within one frame add up: (10, -10) and then (20, -10) give (30, -20), the whole way
    // from (100, 200) to (130, 180).
    EXPECT_EQ(in.touch(7)->delta, Vec2(30, -20));
    EXPECT_EQ(in.touch(7)->position, Vec2(130, 180));
    engine.frame(1.0 / 60);
    // With no move since the last frame, the finger goes back to Stationary and its delta to zero,
    // while its position stays.
    EXPECT_EQ(in.touch(7)->phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touch(7)->delta, Vec2(0));
    in.touch_down(8, {500, 500});
    in.touch_up(7, {130, 180});
    EXPECT_EQ(in.touch(7)->phase, TouchPhase::Ended);
    // A lifted finger stays in the list as Ended until the next frame so that the game can see it
    // go. That makes two here, the ended 7 and the new 8, and one after the frame.
    EXPECT_EQ(in.touch_count(), 2);
    engine.frame(1.0 / 60);
    EXPECT_EQ(in.touch(7), nullptr);
    EXPECT_EQ(in.touch_count(), 1);
    // A move of a finger that is not down changes nothing.
    in.touch_move(3, {1, 1});
    EXPECT_EQ(in.touch_count(), 1);
}

TEST_F(InputModel, AxesCombineKeysAndFedValues) {
    EXPECT_EQ(in.axis("Horizontal"), 0);
    in.key_down(Key::Right);
    EXPECT_EQ(in.axis("Horizontal"), 1);
    in.key_down(Key::A);
    // Right gives +1 and A gives -1, so held together they cancel out.
    EXPECT_EQ(in.axis("Horizontal"), 0);
    in.key_up(Key::Right);
    in.set_axis("Horizontal", -0.5f);
    // A gives -1 and the fed value adds -0.5; the sum of -1.5 is cut to -1.
    EXPECT_EQ(in.axis("Horizontal"), -1);  // clamped
    in.key_up(Key::A);
    // The fed value outlasts the key: with A up, the -0.5 is all that is left.
    EXPECT_EQ(in.axis("Horizontal"), -0.5f);
    in.key_down(Key::W);
    EXPECT_EQ(in.axis("Vertical"), 1);
    in.set_axis("Throttle", 3);
    EXPECT_EQ(in.axis("Throttle"), 1);
    // Not-a-number has to be caught on its own, since comparisons with it are false and it can
    // slip through a range check. It reads as 0.
    in.set_axis("Brake", std::nanf(""));
    EXPECT_EQ(in.axis("Brake"), 0);
    EXPECT_EQ(in.axis("no such axis"), 0);
    // This drops both sources: Vertical was held up by the W key, Horizontal by the fed -0.5.
    in.release_all();
    EXPECT_EQ(in.axis("Vertical"), 0);
    EXPECT_EQ(in.axis("Horizontal"), 0);
}

TEST_F(InputModel, KeysHaveNames) {
    // Each name has to lead back to its own key, so a name shared by two of these keys would fail
    // here.
    for (Key k : {Key::W, Key::Up, Key::Space, Key::F12, Key::Num0, Key::LeftShift})
        EXPECT_EQ(Input::key_from_name(Input::key_name(k)), k) << Input::key_name(k);
    // Lower case is accepted as well. Names that match nothing, the empty one included, give
    // Key::Unknown.
    EXPECT_EQ(Input::key_from_name("space"), Key::Space);
    EXPECT_EQ(Input::key_from_name("NoSuchKey"), Key::Unknown);
    EXPECT_EQ(Input::key_from_name(""), Key::Unknown);
    // Feeding an unknown key is harmless.
    in.key_down(Key::Unknown);
    EXPECT_FALSE(in.key(Key::Unknown));
}

}  // namespace
}  // namespace citybus::testing
