/*
 * Feeds hand-made SDL events to InputFeed and reads the result back through input(), the model the
 * game itself asks. Checks made before frame() see the frame the events fell in; frame() then
 * closes it, which ends one-frame states such as a fresh press or an Ended touch. The first three
 * tests have no UI attached, so events go straight to the model. The last attaches a UiPainter,
 * and there the return value of handle_event tells whether the UI took the event.
 */
#if CITYBUS_HAS_DESKTOP
#include "app/desktop/input_feed.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/desktop/ui_painter.h"
#include "platform/render/screen.h"
#include "scenes/ui_kit.h"

namespace citybus {
namespace {

// Looks at the fingers while the UI runs its press, as the camera drag area does.
class FingerProbe : public Behaviour<FingerProbe> {
public:
    std::vector<Touch> seen;
    // The button's onDown entry names grab as a string, so the op must keep that name.
    static void describe(Describe<FingerProbe>& d) { d.op("grab", &FingerProbe::grab); }
    void grab() { seen = input().touches(); }
};
CITYBUS_COMPONENT(FingerProbe);

SDL_Event key(SDL_Keycode sym, bool down = true, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}
// SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse, which comes
// in pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
    }
    return e;
}
SDL_Event controller_axis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}
SDL_Event controller_button(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}

class Feed : public ::testing::Test {
protected:
    // The screen size is static and one test changes it, so it goes back to the default for the
    // tests that follow.
    ~Feed() override { Screen::set_size(Screen::kDefaultWidth, Screen::kDefaultHeight); }
    void frame() {
        feed.end_frame();
        engine.frame(1.0 / 60);
    }
    Engine engine;
    InputFeed feed;
};

TEST_F(Feed, KeysDriveAndTheGamesActionsArePressedForOneFrame) {
    struct Case {
        SDL_Keycode sdl;
        Key key;
    };
    const Case cases[] = {
        {SDLK_UP, Key::Up},
        {SDLK_DOWN, Key::Down},
        {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},
        {SDLK_w, Key::W},
        {SDLK_a, Key::A},
        {SDLK_s, Key::S},
        {SDLK_d, Key::D},
        {SDLK_SPACE, Key::Space},
        {SDLK_e, Key::E},
        {SDLK_c, Key::C},
        {SDLK_h, Key::H},
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_m, Key::M},
        {SDLK_F1, Key::F1},
        {SDLK_F12, Key::F12},
        {SDLK_RETURN, Key::Enter},
        {SDLK_KP_ENTER, Key::Enter},
        {SDLK_0, Key::Num0},
        {SDLK_9, Key::Num9},
        {SDLK_z, Key::Z},
        {SDLK_F13, Key::Unknown},
        {SDLK_CAPSLOCK, Key::Unknown},
    };
    // Both Enter keys give one game key, and a key outside the game's set must come out as
    // Unknown.
    for (const Case& c : cases) EXPECT_EQ(InputFeed::key_for(c.sdl), c.key) << SDL_GetKeyName(c.sdl);

    feed.begin_frame();
    feed.handle_event(key(SDLK_w));
    feed.handle_event(key(SDLK_a));
    feed.handle_event(key(SDLK_e));
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), -1);
    EXPECT_TRUE(input().key_pressed(Key::E));
    frame();
    EXPECT_FALSE(input().key_pressed(Key::E)) << "an action is pressed for one frame";
    EXPECT_TRUE(input().key(Key::E));
    // E is still held, so the repeat flag is the sole sign that this key-down is not a new press.
    feed.handle_event(key(SDLK_e, true, true));  // the keyboard's auto-repeat is no new press
    EXPECT_FALSE(input().key_pressed(Key::E));
    feed.handle_event(key(SDLK_w, false));
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 0);

    // A went down above and no release was sent, as happens when the key is let go over another
    // window; the focus event alone has to clear it.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    feed.handle_event(focus);
    EXPECT_FALSE(input().key(Key::A)) << "nothing stays held when the window loses focus";
}

TEST_F(Feed, FingersBecomeTouchesWithPositionsAndPhases) {
    Screen::set_size(1920, 1080);  // no window: positions are fractions of the screen
    feed.begin_frame();
    // The SDL ids are arbitrary; the model numbers the fingers 0 and 1 in order of arrival. On
    // 1920 x 1080 the first lands at 0.5 x 1920 = 960 and 0.25 x 1080 = 270.
    feed.handle_event(finger(SDL_FINGERDOWN, 1001, 0.5f, 0.25f));
    feed.handle_event(finger(SDL_FINGERDOWN, 2002, 0.1f, 0.9f));
    ASSERT_EQ(input().touch_count(), 2);
    const Touch* first = input().touch(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->phase, TouchPhase::Began);
    EXPECT_EQ(first->position, (Vec2{960, 270}));
    EXPECT_TRUE(input().touch(1));
    frame();
    feed.handle_event(finger(SDL_FINGERMOTION, 1001, 0.55f, 0.25f));
    EXPECT_EQ(input().touch(0)->phase, TouchPhase::Moved);
    // 0.05 of the width is 96 pixels; the tolerance covers the rounding of 0.55 - 0.5 in float.
    EXPECT_NEAR(input().touch(0)->delta.x, 96, 1e-3f);
    EXPECT_EQ(input().touch(1)->phase, TouchPhase::Stationary);
    feed.handle_event(finger(SDL_FINGERUP, 1001, 0.55f, 0.25f));
    // An ended touch stays readable until the frame closes, so the game can see the release; after
    // that its number is free.
    EXPECT_EQ(input().touch(0)->phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(input().touch_count(), 1);
    // A new finger takes the lowest free number, as a phone's would.
    feed.handle_event(finger(SDL_FINGERDOWN, 3003, 0.2f, 0.2f));
    EXPECT_EQ(input().touch(0)->phase, TouchPhase::Began);
    // A finger whose press was never seen is ignored.
    feed.handle_event(finger(SDL_FINGERMOTION, 4004, 0.3f, 0.3f));
    feed.handle_event(finger(SDL_FINGERUP, 4004, 0.3f, 0.3f));
    EXPECT_EQ(input().touch_count(), 2);

    feed.handle_event(mouse(SDL_MOUSEMOTION, 100, 50));
    feed.handle_event(mouse(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_BUTTON_RIGHT));
    EXPECT_EQ(input().mouse_position(), (Vec2{100, 50}));
    EXPECT_TRUE(input().mouse_pressed(MouseButton::Right));
}

TEST_F(Feed, AGamepadsTriggersStickAndButtonsReachTheModel) {
    EXPECT_FLOAT_EQ(InputFeed::axis_value(32767), 1);
    // The negative end of the range reaches one step further than the positive, yet both must give
    // exactly 1 in size.
    EXPECT_FLOAT_EQ(InputFeed::axis_value(-32768), -1);
    EXPECT_FLOAT_EQ(InputFeed::axis_value(2000), 0) << "dead zone";
    // Travel is rescaled past the dead zone of 0.12, so the output grows from 0 at its edge rather
    // than jumping. Half travel gives 0.38 / 0.88, about 0.43, which is also why the brake below
    // passes 0.4.
    EXPECT_NEAR(InputFeed::axis_value(16384), (0.5f - 0.12f) / 0.88f, 1e-3f);

    feed.handle_event(controller_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    feed.handle_event(controller_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384));
    feed.handle_event(controller_axis(SDL_CONTROLLER_AXIS_LEFTX, -32768));
    EXPECT_FLOAT_EQ(input().axis("Throttle"), 1);
    EXPECT_GT(input().axis("Brake"), 0.4f);
    EXPECT_FLOAT_EQ(input().axis("Steer"), -1);
    // No axis event follows: SDL sends one when the value changes, so a held trigger has to keep
    // its value across frames.
    frame();
    EXPECT_FLOAT_EQ(input().axis("Throttle"), 1) << "a held trigger stays";

    // The buttons are the pad's own; the game's table says what each works.
    struct Case {
        Uint8 button;
        PadButton pad;
    };
    const Case cases[] = {{SDL_CONTROLLER_BUTTON_A, PadButton::A},
                          {SDL_CONTROLLER_BUTTON_B, PadButton::B},
                          {SDL_CONTROLLER_BUTTON_X, PadButton::X},
                          {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
                          {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
                          {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
                          {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
                          {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft}};
    for (const Case& c : cases) {
        feed.handle_event(controller_button(c.button, true));
        EXPECT_TRUE(input().pad_pressed(c.pad)) << Input::pad_name(c.pad);
        EXPECT_TRUE(input().pad(c.pad)) << Input::pad_name(c.pad);
        feed.handle_event(controller_button(c.button, false));
        EXPECT_FALSE(input().pad(c.pad)) << Input::pad_name(c.pad);
    }
    EXPECT_EQ(InputFeed::pad_for(SDL_CONTROLLER_BUTTON_GUIDE), PadButton::Count);
}

TEST_F(Feed, WithTheUiAttachedTheUiSeesItsFingerAndTypingIsNotDriving) {
    engine.create_object("EventSystem").add_component<EventSystem>();
    SceneObject& canvas = ui::canvas("HUD");
    FingerProbe& probe = engine.create_object("drag").add_component<FingerProbe>();
    Button& area = ui::button(canvas, "CameraDrag", "", "tl", 0, 0, 640, 720);
    // The area covers the left half of the default screen, taken here as 1280 x 720, so a finger
    // at 0.25, 0.5 lands inside it at 320, 360.
    area.onDown.push_back({Ref<Component>(probe), "grab"});
    Image& plate = ui::image(canvas, "Plate", "tr", 0, 0, 300, 60, Color::white());
    plate.object().add_component<InputField>();
    UiPainter painter;
    ASSERT_TRUE(painter.init(nullptr, nullptr));
    feed.set_ui(&painter);
    feed.begin_frame();

    // The press on the drag area runs with its finger already among the touches.
    EXPECT_TRUE(feed.handle_event(finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f)));
    ASSERT_EQ(probe.seen.size(), 1u);
    EXPECT_EQ(probe.seen[0].phase, TouchPhase::Began);
    EXPECT_EQ(probe.seen[0].position, (Vec2{320, 360}));
    EXPECT_TRUE(feed.handle_event(finger(SDL_FINGERUP, 77, 0.25f, 0.5f)));

    // Pointers stay raw: the mouse button over the UI is still held in the model (the drag area
    // orbits the camera by it), and the UI says it took the click.
    EXPECT_TRUE(feed.handle_event(mouse(SDL_MOUSEBUTTONDOWN, 100, 100)));
    EXPECT_TRUE(input().mouse_button(MouseButton::Left));
    EXPECT_TRUE(feed.handle_event(mouse(SDL_MOUSEBUTTONUP, 100, 100)));
    EXPECT_FALSE(feed.handle_event(key(SDLK_w)));
    EXPECT_TRUE(input().key(Key::W));
    // W is let go first, or the check that typing does not press it would start from a held key.
    feed.handle_event(key(SDLK_w, false));

    // Typing a plate: the keys are the field's, but their releases still reach the game.
    feed.handle_event(mouse(SDL_MOUSEBUTTONDOWN, 1200, 30));
    feed.handle_event(mouse(SDL_MOUSEBUTTONUP, 1200, 30));
    ASSERT_TRUE(painter.editing());
    EXPECT_TRUE(feed.handle_event(key(SDLK_w)));
    EXPECT_FALSE(input().key(Key::W));
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 0);
    // False means the release was passed on. A key pressed before the field opened would otherwise
    // stay held in the game.
    EXPECT_FALSE(feed.handle_event(key(SDLK_w, false)));
}

}  // namespace
}  // namespace citybus
#endif
