/*
 * Drives the UI painter without a window or renderer and checks both what it paints and how it
 * answers input. The fixture builds a scene with an event system, a canvas and a probe component,
 * and each test adds its own widgets to that canvas. A frame is painted and then inspected two
 * ways: through the painter's own list of painted elements, and through the raw vertices left in
 * ImGui's background list. Input goes in as direct pointer calls or as hand-made SDL events, and
 * the probe's call list shows which bindings ran and in what order. A true result means the UI
 * took the input, false leaves it for the game. At 1280x720 one layout unit is one pixel, so most
 * expected coordinates can be read straight from the layout numbers.
 */
#if CITYBUS_HAS_DESKTOP
#include "app/desktop/ui_painter.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>

#include "scenes/ui_kit.h"

namespace citybus {
namespace {

// Records the operations the UI runs on it.
class UiProbe : public Behaviour<UiProbe> {
public:
    std::vector<std::string> calls;
    // Gives each method the name that a widget's binding refers to. A binding holds the target
    // component and this string, so a name changed here must also change in the bindings the tests
    // make.
    static void describe(Describe<UiProbe>& d) {
        d.op("down", &UiProbe::down)
            .op("up", &UiProbe::up)
            .op("click", &UiProbe::click)
            .op("changed", &UiProbe::changed)
            .op("ended", &UiProbe::ended);
    }
    void down() { calls.push_back("down"); }
    void up() { calls.push_back("up"); }
    void click() { calls.push_back("click"); }
    void changed() { calls.push_back("changed"); }
    void ended() { calls.push_back("ended"); }
};
CITYBUS_COMPONENT(UiProbe);

using Calls = std::vector<std::string>;

// Starts inside out, so the first vertex sets all four edges through min and max. If nothing was
// drawn it stays inside out, with x0 greater than x1.
struct Box {
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    float cx() const { return (x0 + x1) / 2; }
};

// Common scene for the tests. The engine is declared before the painter, so the painter is
// destroyed first.
class Painter : public ::testing::Test {
protected:
    Painter() {
        // Input depends on this object: once it is inactive the painter refuses presses, which the
        // button test checks.
        engine.create_object("EventSystem").add_component<EventSystem>();
        probe = &engine.create_object("probe").add_component<UiProbe>();
        canvas = &ui::canvas("HUD");
        // Null arguments start the painter with no window or renderer. A constructor cannot use
        // the fatal ASSERT macros, so a failed start is reported by EXPECT and the test goes on.
        EXPECT_TRUE(painter.init(nullptr, nullptr));
    }
    // new_frame has to come before draw, since it starts the ImGui frame that the UI is drawn
    // into. The vertices stay readable until the next call.
    void frame(int w = 1280, int h = 720) {
        painter.new_frame();
        painter.draw(w, h);
    }
    // Finds the first record of that object and kind, or null if it was not painted. The result
    // points into the painter's own list, so look it up again after another frame.
    const UiPainter::Painted* painted(const std::string& name, const std::string& what) {
        for (const auto& p : painter.painted())
            if (p.object && p.object->name() == name && p.what == what) return &p;
        return nullptr;
    }
    // Keeps the order of the painter's list, which lets a test check what is painted over what.
    std::vector<std::string> painted_names() {
        std::vector<std::string> out;
        for (const auto& p : painter.painted()) out.push_back(p.object->name() + ":" + p.what);
        return out;
    }
    // Where the last frame's UI vertices lie (the UI draws into ImGui's background list).
    Box drawn() {
        Box b;
        for (const ImDrawVert& v : ImGui::GetBackgroundDrawList()->VtxBuffer) {
            b.x0 = std::min(b.x0, v.pos.x);
            b.y0 = std::min(b.y0, v.pos.y);
            b.x1 = std::max(b.x1, v.pos.x);
            b.y1 = std::max(b.y1, v.pos.y);
        }
        return b;
    }
    // Makes a button that reports press, release and click to the probe. The name also serves as
    // its label. A test that needs a separate record has to replace all three binding lists.
    Button& button(const char* name, const char* anchor, float x, float y, float w, float h) {
        Button& b = ui::button(*canvas, name, name, anchor, x, y, w, h);
        b.onDown.push_back({Ref<Component>(*probe), "down"});
        b.onUp.push_back({Ref<Component>(*probe), "up"});
        b.bind(*probe, "click");
        return b;
    }
    // SDL_Event is a union, so the position goes into the motion or the button member according to
    // the type. The zeroed start leaves the other fields, such as the timestamp, at 0.
    static SDL_Event mouse(Uint32 type, int x, int y, Uint8 which_button = SDL_BUTTON_LEFT,
                           Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = which_button;
            e.button.which = which;
        }
        return e;
    }
    // SDL gives touch positions as fractions of the window from 0 to 1, not as pixels, so callers
    // divide by 1280 and 720.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(SDL_Keycode sym, Uint32 type = SDL_KEYDOWN) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        return e;
    }
    // The event holds a small fixed array, so snprintf cuts a longer string to fit and still ends
    // it with a zero.
    static SDL_Event text(const char* s) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", s);
        return e;
    }

    Engine engine;
    UiPainter painter;
    UiProbe* probe = nullptr;
    SceneObject* canvas = nullptr;
};

TEST_F(Painter, TheBannerLiesOverEverythingAtTheTopOrInTheMiddle) {
    frame();
    EXPECT_EQ(painter.banner_rect().w, 0);
    // Long enough to need real width, yet it must fit on the window with its centre at 1280 / 2 =
    // 640.
    painter.set_banner("Progress is not being saved: the data folder /x cannot be made (Not a directory)");
    frame();
    UiRect top = painter.banner_rect();
    EXPECT_GT(top.w, 300);
    EXPECT_LT(top.w, 1280);
    EXPECT_NEAR(top.x + top.w / 2, 640, 1);
    EXPECT_GT(top.y, 0);
    EXPECT_LT(top.y + top.h, 80);
    // The player's folder can have any name: its letters go into the font.
    painter.set_banner(std::string("Ā folder named 公交"), true);
    frame();
    // With the second argument true the banner is centred vertically as well: 720 / 2 = 360.
    UiRect middle = painter.banner_rect();
    EXPECT_NEAR(middle.y + middle.h / 2, 360, 1);
    frame();
    // 0x516C is the first of the two Chinese characters in the folder name above.
    EXPECT_TRUE(painter.has_glyph(0x516C));
    // A long line wraps inside the window.
    std::string long_line;
    for (int i = 0; i < 40; ++i) long_line += "folder ";
    painter.set_banner(long_line);
    frame(640, 360);
    frame(640, 360);  // the display takes the window's size at the start of a frame
    EXPECT_LE(painter.banner_rect().w, 640);
    // Compared with the height of the first banner: a box at least about twice as tall shows that
    // the text went onto further lines.
    EXPECT_GT(painter.banner_rect().h, 2 * top.h - 10);
    // An empty text takes the banner away, and its rectangle goes back to zero width.
    painter.set_banner("");
    frame();
    EXPECT_EQ(painter.banner_rect().w, 0);
}

TEST_F(Painter, EveryElementIsDrawnWhereItsLayoutPutsItScaledToTheWindow) {
    ui::image(*canvas, "Corner", "br", 10, 20, 100, 50, {1, 0, 0, 1}, "circle");
    Image& fuel = ui::image(*canvas, "Fuel", "tl", 0, 0, 200, 20, {0, 1, 0, 1});
    fuel.filled = true;
    fuel.fillAmount = 0.25f;
    ui::text(*canvas, "Label", "+205$", "c", 0, 0, 400, 100, 30);
    engine.create_object("Raw", canvas).add_component<RawImage>();
    layout(*engine.find_object("Raw"), "t", 0, 0, 64, 64);

    // 1920 / 1280 = 1.5, so sizes and margins all grow by half.
    frame(1920, 1080);
    const auto* corner = painted("Corner", "image");
    ASSERT_TRUE(corner);
    // Offsets from the bottom right corner run inwards to the near edge: (10 + 100) * 1.5 = 165
    // from the right, and (20 + 50) * 1.5 = 105 from the bottom.
    EXPECT_FLOAT_EQ(corner->rect.x, 1920 - 165);
    EXPECT_FLOAT_EQ(corner->rect.y, 1080 - 105);
    EXPECT_FLOAT_EQ(corner->rect.w, 150);
    EXPECT_EQ(corner->color, (Color{1, 0, 0, 1}));
    const auto* bar = painted("Fuel", "image");
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->rect.w, 75) << "a quarter of 200 reference pixels at 1.5x";
    const auto* label = painted("Label", "text");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "+205$");
    // The centred label is 400 * 1.5 = 600 wide, so its left edge is 300 left of the middle at
    // 960.
    EXPECT_FLOAT_EQ(label->rect.x, 960 - 300);
    ASSERT_TRUE(painted("Raw", "raw"));

    // The loading bar grows as its fill does.
    fuel.fillAmount = 0.9f;
    frame(1920, 1080);
    // 200 * 1.5 * 0.9 = 270. The record is looked up afresh because the earlier pointer belongs to
    // the previous frame.
    EXPECT_FLOAT_EQ(painted("Fuel", "image")->rect.w, 270);
}

TEST_F(Painter, ThePaintReachesImGuiWhereTheElementIs) {
    ui::image(*canvas, "Panel", "tl", 100, 50, 300, 200, Color::white());
    frame();
    Box b = drawn();
    EXPECT_FLOAT_EQ(b.x0, 100);
    EXPECT_FLOAT_EQ(b.y0, 50);
    EXPECT_FLOAT_EQ(b.x1, 400);
    EXPECT_FLOAT_EQ(b.y1, 250);

    // A filled image shows only its part: a plain rectangle is cut by the clip rectangle.
    Image& img = *engine.find_object("Panel")->get_component<Image>();
    img.filled = true;
    img.fillAmount = 0.5f;
    frame();
    // The vertices may still span the full panel, so the cut has to be looked for in the draw
    // commands. ClipRect.z is the right edge: 100 + 300 * 0.5 = 250. Commands with no elements
    // draw nothing and are passed over.
    const ImDrawList& list = *ImGui::GetBackgroundDrawList();
    bool clipped = false;
    for (const ImDrawCmd& cmd : list.CmdBuffer)
        if (cmd.ElemCount > 0 && cmd.ClipRect.z == 250) clipped = true;
    EXPECT_TRUE(clipped);
    img.fillAmount = 0;
    frame();
    EXPECT_EQ(ImGui::GetBackgroundDrawList()->VtxBuffer.Size, 0) << "an empty bar draws nothing";
}

TEST_F(Painter, TextsAreAlignedInTheirRectangleAndWrapInsideIt) {
    Text& t = ui::text(*canvas, "Label", "Hello", "tl", 100, 100, 400, 100, 24);
    frame();
    Box b = drawn();
    // The middle of the rectangle is 100 + 400 / 2 = 300. A few pixels are allowed because letter
    // shapes do not fill their advance width exactly.
    EXPECT_NEAR(b.cx(), 300, 3) << "centred";
    EXPECT_GT(b.y0, 100);
    EXPECT_LT(b.y1, 200);
    t.alignment = "left";
    frame();
    EXPECT_NEAR(drawn().x0, 100, 3);
    t.alignment = "right";
    frame();
    EXPECT_NEAR(drawn().x1, 500, 3);

    // Too long for one line: it wraps and stays inside its width.
    float one_line = b.y1 - b.y0;
    t.alignment = "center";
    t.text = "Not enough money for this bus, drive more jobs first";
    frame();
    b = drawn();
    EXPECT_GE(b.x0, 99);
    EXPECT_LE(b.x1, 501);
    // one_line comes from the first, centred "Hello", since the left and right checks did not
    // store their boxes in b.
    EXPECT_GT(b.y1 - b.y0, one_line + 20) << "a second line of 24 px";

    // Bigger on a bigger window.
    t.text = "Hello";
    frame();
    float small = drawn().y1 - drawn().y0;
    frame(2560, 1440);
    frame(2560, 1440);  // headless ImGui takes the window size on the next frame
    EXPECT_NEAR(drawn().y1 - drawn().y0, 2 * small, 3);
}

// "Over" is created first but must come last, because its canvas has sort order 5. "Off" has only
// its image component disabled, while "Hidden" is an inactive object, which takes its child out of
// the picture too.
TEST_F(Painter, CanvasesInSortOrderParentsFirstOnlyWhatIsOnShow) {
    SceneObject& top = ui::canvas("Top", 5);
    ui::image(top, "Over", "c", 0, 0, 10, 10, Color::white());
    Image& panel = ui::image(*canvas, "Panel", "c", 0, 0, 100, 100, Color::white());
    ui::text(panel.object(), "Caption", "x", "fill", 0, 0, 0, 0);
    Image& off = ui::image(*canvas, "Off", "c", 0, 0, 10, 10, Color::white());
    off.set_enabled(false);
    SceneObject& hidden = ui::rect(*canvas, "Hidden", "c", 0, 0, 10, 10);
    ui::image(hidden, "InHidden", "c", 0, 0, 10, 10, Color::white());
    hidden.set_active(false);
    frame();
    EXPECT_EQ(painted_names(), (std::vector<std::string>{"Panel:image", "Caption:text", "Over:image"}));
}

TEST_F(Painter, AButtonRunsItsBindingsOnPressReleaseAndClick) {
    Button& play = button("Play", "c", 0, 0, 200, 80);  // 540..740 x 320..400
    Color base = play.object().get_component<Image>()->color;

    // No frame has been drawn yet, so this also checks that hit testing works from the layout
    // alone at the starting size of 1280x720.
    EXPECT_TRUE(painter.pointer_down(UiPainter::kMousePointer, 640, 360));
    EXPECT_EQ(probe->calls, (Calls{"down"}));
    frame();
    EXPECT_NEAR(painted("Play", "image")->color.r, base.r * 0.784f, 1e-3f) << "pressed tint";
    // Ten pixels from the press but still inside the button, so it counts as a click. The release
    // binding runs before the click binding.
    EXPECT_TRUE(painter.pointer_up(UiPainter::kMousePointer, 650, 370));
    EXPECT_EQ(probe->calls, (Calls{"down", "up", "click"}));

    // Released away from the button: the pedal comes up, but it is no click.
    probe->calls.clear();
    painter.pointer_down(UiPainter::kMousePointer, 640, 360);
    // The button keeps the pointer it was pressed with, so the move and the release belong to the
    // UI even over empty screen.
    EXPECT_TRUE(painter.pointer_move(UiPainter::kMousePointer, 10, 10));
    EXPECT_TRUE(painter.pointer_up(UiPainter::kMousePointer, 10, 10));
    EXPECT_EQ(probe->calls, (Calls{"down", "up"}));

    // Nothing there: the game gets it.
    probe->calls.clear();
    EXPECT_FALSE(painter.pointer_down(UiPainter::kMousePointer, 10, 10));
    // With no press held by the UI, moves and releases pass through to the game.
    EXPECT_FALSE(painter.pointer_move(UiPainter::kMousePointer, 20, 20));
    EXPECT_FALSE(painter.pointer_up(UiPainter::kMousePointer, 20, 20));
    EXPECT_FALSE(painter.over_ui(10, 10));
    EXPECT_TRUE(painter.over_ui(640, 360));

    // A button that is not interactable is dimmed and swallows the press without running anything.
    play.interactable = false;
    frame();
    EXPECT_NEAR(painted("Play", "image")->color.a, base.a * 0.502f, 1e-3f);
    EXPECT_TRUE(painter.pointer_down(UiPainter::kMousePointer, 640, 360));
    EXPECT_TRUE(painter.pointer_up(UiPainter::kMousePointer, 640, 360));
    EXPECT_TRUE(probe->calls.empty());

    // Without a live EventSystem the UI takes nothing.
    play.interactable = true;
    engine.find_object("EventSystem")->set_active(false);
    EXPECT_FALSE(painter.pointer_down(UiPainter::kMousePointer, 640, 360));
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(Painter, TwoFingersHoldTwoControlsAndLosingFocusLetsGo) {
    Button& gas = button("Gas", "br", 0, 0, 100, 200);
    Button& brake = button("Brake", "bl", 0, 0, 100, 200);
    UiProbe& other = engine.create_object("other").add_component<UiProbe>();
    // Assigning replaces the bindings that button() added, so each pedal reports to its own probe
    // and the two fingers can be told apart.
    brake.onDown = {{Ref<Component>(other), "down"}};
    brake.onUp = {{Ref<Component>(other), "up"}};
    brake.onClick = {{Ref<Component>(other), "click"}};

    // Gas covers 1180..1280 x 520..720 and Brake 0..100 x 520..720, so these points fall inside
    // them. The finger ids 1 and 2 keep the two presses separate.
    EXPECT_TRUE(painter.handle_event(finger(SDL_FINGERDOWN, 1, 1230 / 1280.0f, 620 / 720.0f)));
    EXPECT_TRUE(painter.handle_event(finger(SDL_FINGERDOWN, 2, 50 / 1280.0f, 620 / 720.0f)));
    EXPECT_EQ(probe->calls, (Calls{"down"}));
    EXPECT_EQ(other.calls, (Calls{"down"}));
    EXPECT_TRUE(painter.handle_event(finger(SDL_FINGERUP, 2, 50 / 1280.0f, 620 / 720.0f)));
    EXPECT_EQ(other.calls, (Calls{"down", "up", "click"}));
    EXPECT_EQ(probe->calls, (Calls{"down"})) << "the gas is still held";

    frame();
    const Color base = gas.object().get_component<Image>()->color;
    EXPECT_NE(painted("Gas", "image")->color, base) << "held down";
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Losing focus releases what is held, yet returns false so that the game can react to the
    // event as well.
    EXPECT_FALSE(painter.handle_event(focus));
    EXPECT_EQ(probe->calls, (Calls{"down", "up"})) << "no click, but the pedal is up";
    frame();
    EXPECT_EQ(painted("Gas", "image")->color, base);
}

TEST_F(Painter, MouseEventsFromSdl) {
    button("Play", "c", 0, 0, 200, 80);
    EXPECT_TRUE(painter.handle_event(mouse(SDL_MOUSEBUTTONDOWN, 640, 360)));
    EXPECT_TRUE(painter.handle_event(mouse(SDL_MOUSEMOTION, 645, 360)));
    EXPECT_TRUE(painter.handle_event(mouse(SDL_MOUSEBUTTONUP, 645, 360)));
    EXPECT_EQ(probe->calls, (Calls{"down", "up", "click"}));

    probe->calls.clear();
    // The right button and the mouse events SDL makes up from touches are not the UI's.
    EXPECT_FALSE(painter.handle_event(mouse(SDL_MOUSEBUTTONDOWN, 640, 360, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(
        painter.handle_event(mouse(SDL_MOUSEBUTTONDOWN, 640, 360, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
    // The earlier press has ended, so a plain move away from the button is not taken.
    EXPECT_FALSE(painter.handle_event(mouse(SDL_MOUSEMOTION, 100, 100)));
    EXPECT_FALSE(painter.handle_event(key(SDLK_w))) << "keys drive the bus while nothing is typed in";
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(Painter, SlidersAndScrollBarsFollowTheDrag) {
    SceneObject& so = ui::rect(*canvas, "Volume", "c", 0, 0, 400, 40);  // 440..840
    // The default range is 0 to 1, so the value is the distance from the left end over the width:
    // (540 - 440) / 400 = 0.25.
    Slider& slider = so.add_component<Slider>();
    slider.onValueChanged.push_back({Ref<Component>(*probe), "changed"});
    EXPECT_TRUE(painter.pointer_down(UiPainter::kMousePointer, 540, 360));
    EXPECT_FLOAT_EQ(slider.value, 0.25f);
    EXPECT_TRUE(painter.pointer_move(UiPainter::kMousePointer, 740, 300));  // off it vertically still drags
    EXPECT_FLOAT_EQ(slider.value, 0.75f);
    // Past the right end the value stops at the maximum.
    EXPECT_TRUE(painter.pointer_move(UiPainter::kMousePointer, 2000, 300));
    EXPECT_FLOAT_EQ(slider.value, 1.0f);
    painter.pointer_up(UiPainter::kMousePointer, 2000, 300);
    // One report for each of the three changes; letting go adds none.
    EXPECT_EQ(probe->calls, (Calls{"changed", "changed", "changed"}));
    // Without a held press, moving over the slider does not change it, even at its left end.
    EXPECT_FALSE(painter.pointer_move(UiPainter::kMousePointer, 440, 360));
    EXPECT_FLOAT_EQ(slider.value, 1.0f);

    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    // A third of the way along gives 3.3 on the range 0 to 10, which whole numbers turn into 3.
    painter.pointer_down(UiPainter::kMousePointer, 440 + 400 * 0.33f, 360);
    painter.pointer_up(UiPainter::kMousePointer, 440 + 400 * 0.33f, 360);
    EXPECT_FLOAT_EQ(slider.value, 3.0f);

    slider.interactable = false;
    // As with a button, a slider that is not interactable still takes the press but keeps its
    // value.
    EXPECT_TRUE(painter.pointer_down(UiPainter::kMousePointer, 840, 360));
    painter.pointer_up(UiPainter::kMousePointer, 840, 360);
    EXPECT_FLOAT_EQ(slider.value, 3.0f);

    SceneObject& bar = ui::rect(*canvas, "List", "r", 0, 0, 20, 400);  // 1260..1280 x 160..560
    Scrollbar& sb = bar.add_component<Scrollbar>();
    sb.size = 0.25f;
    // The scroll bar's value runs upwards, with 1 at the top end and 0.5 in the middle of the 400
    // pixel track.
    painter.pointer_down(UiPainter::kMousePointer, 1270, 160);
    EXPECT_FLOAT_EQ(sb.value, 1.0f) << "top";
    painter.pointer_move(UiPainter::kMousePointer, 1270, 360);
    EXPECT_FLOAT_EQ(sb.value, 0.5f);
    painter.pointer_up(UiPainter::kMousePointer, 1270, 360);
    frame();
    ASSERT_TRUE(painted("List", "scrollbar"));
    // The painted rectangle is the handle: a quarter of 400.
    EXPECT_FLOAT_EQ(painted("List", "scrollbar")->rect.h, 100);
    ASSERT_TRUE(painted("Volume", "slider"));
}

TEST_F(Painter, TypingEditsThePlateAndEnterSubmitsIt) {
    Image& bg = ui::image(*canvas, "Plate", "c", 0, 0, 300, 60, Color::white());
    // The field shares its object with the image, so the image's rectangle is what gets clicked
    // and its white background decides the letter colour.
    InputField& plate = bg.object().add_component<InputField>();
    plate.text = "34 CB 01";
    plate.characterLimit = 8;
    plate.onEndEdit.push_back({Ref<Component>(*probe), "ended"});

    EXPECT_TRUE(painter.handle_event(mouse(SDL_MOUSEBUTTONDOWN, 640, 360)));
    painter.handle_event(mouse(SDL_MOUSEBUTTONUP, 640, 360));
    ASSERT_EQ(painter.editing(), &plate);
    // Typing starts from the field's present text, so its eight characters have to be removed one
    // at a time.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(painter.handle_event(key(SDLK_BACKSPACE)));
    EXPECT_TRUE(painter.handle_event(text("06 İŞ")));
    EXPECT_TRUE(painter.handle_event(key(SDLK_w))) << "a key while typing does not drive";
    // A key pressed before typing began may still be held in the game, so swallowing its release
    // would leave it stuck down.
    EXPECT_FALSE(painter.handle_event(key(SDLK_w, SDL_KEYUP))) << "its release still reaches the game";
    // The space ends the hex escape, which would otherwise take in the digits. It also fills the
    // last place: 5 characters, then "42" and the space make 8, and "789" is dropped. The limit
    // counts characters, not bytes, as the two Turkish letters take two bytes each.
    EXPECT_TRUE(painter.type_text("42\x01 789"));  // a control character is dropped; the limit holds
    frame();
    ASSERT_TRUE(painted("Plate", "input"));
    EXPECT_EQ(painted("Plate", "input")->text, "06 İŞ42 ");
    EXPECT_EQ(painted("Plate", "input")->color, (Color{0.1f, 0.1f, 0.12f, 1}))
        << "dark letters on a white plate";
    EXPECT_EQ(plate.text, "34 CB 01") << "nothing is submitted while typing";
    EXPECT_TRUE(probe->calls.empty());
    // Two presses remove the space and the 2, leaving the 4 at the end.
    painter.handle_event(key(SDLK_BACKSPACE));
    painter.handle_event(key(SDLK_BACKSPACE));
    EXPECT_TRUE(painter.handle_event(key(SDLK_RETURN)));
    EXPECT_EQ(plate.text, "06 İŞ4");
    EXPECT_EQ(probe->calls, (Calls{"ended"}));
    EXPECT_EQ(painter.editing(), nullptr);

    // Escape drops the typing; clicking away submits it.
    probe->calls.clear();
    painter.pointer_down(UiPainter::kMousePointer, 640, 360);
    painter.type_text("X");
    painter.edit_key(UiPainter::EditKey::Escape);
    EXPECT_EQ(plate.text, "06 İŞ4");
    EXPECT_TRUE(probe->calls.empty());
    painter.pointer_down(UiPainter::kMousePointer, 640, 360);
    painter.pointer_up(UiPainter::kMousePointer, 640, 360);
    painter.type_text("5");
    // The press ends the edit and submits it, but it hit nothing in the UI, so it still goes to
    // the game.
    EXPECT_FALSE(painter.pointer_down(UiPainter::kMousePointer, 10, 10));
    EXPECT_EQ(plate.text, "06 İŞ45");
    EXPECT_EQ(probe->calls, (Calls{"ended"}));

    // A field switched off while typed in is let go, unsubmitted.
    probe->calls.clear();
    painter.pointer_down(UiPainter::kMousePointer, 640, 360);
    bg.object().set_active(false);
    // The painter notices the inactive field when it paints the next frame, so the check has to
    // follow one.
    frame();
    EXPECT_EQ(painter.editing(), nullptr);
    EXPECT_FALSE(painter.type_text("x"));
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(Painter, ChineseAndTurkishLettersHaveGlyphs) {
    ui::text(*canvas, "Arrive", "到达目的地!", "c", 0, 0, 400, 60);
    frame();
    // The first five are characters of the text above. The other four are Turkish letters that no
    // text in this test contains, so the font has to hold them without being asked.
    for (uint32_t cp : {0x5230u, 0x8FBEu, 0x76EEu, 0x7684u, 0x5730u, 0x11Fu, 0x131u, 0x15Eu, 0x130u})
        EXPECT_TRUE(painter.has_glyph(cp)) << std::hex << cp;

    // A character no text has shown yet joins the atlas once a text shows it.
    EXPECT_FALSE(painter.has_glyph(0x8F66));  // 车
    Text& t = ui::text(*canvas, "Bus", "公交车", "c", 0, 80, 400, 60);
    frame();
    EXPECT_TRUE(painter.has_glyph(0x8F66));
    EXPECT_TRUE(painter.has_glyph(0x516C));
    // A panel still switched off brings its characters in with the scene, before it first shows.
    Text& later = ui::text(*canvas, "Later", "乘客", "c", 0, 160, 400, 60);
    later.object().set_active(false);
    frame();
    // 0x4E58 is the first character of the text that is still hidden.
    EXPECT_TRUE(painter.has_glyph(0x4E58));
    // The two bytes begin a three-byte UTF-8 character whose last byte is absent. The space after
    // them keeps the b of "bytes" out of the hex escape.
    t.text = std::string("bad \xE5\x88 bytes");  // a cut character draws as a replacement, no harm
    frame();
    // The record keeps the text as it was given, broken bytes included; the replacement concerns
    // the drawing alone.
    EXPECT_EQ(painted("Bus", "text")->text, t.text);
}

}  // namespace
}  // namespace citybus
#endif
