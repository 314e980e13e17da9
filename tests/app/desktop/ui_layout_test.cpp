/*
 * Checks the steps that take a UI tree to pixels and the pointer back to a control. A UiView made
 * from the window size gives the scale and canvas that window_rect uses to place objects.
 * collect_ui lists what is on show in drawing order, and hit_test looks through that list for what
 * lies under a point. The remaining tests call plain functions on their own: slider and scrollbar
 * arithmetic, UTF-8 decoding, glyph ranges for the font atlas and line breaking.
 */
#if CITYBUS_HAS_DESKTOP
#include "app/desktop/ui_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scenes/ui_kit.h"

namespace citybus {
namespace {

// The hundredth of a pixel allows for rounding in scales that are not exact. The text tells which
// of many similar calls failed.
void expect_rect(const UiRect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.w, w, 0.01f) << what;
    EXPECT_NEAR(r.h, h, 0.01f) << what;
}

TEST(UiView, TheReferenceCanvasFitsTheWindowAndTakesItsShape) {
    struct Case {
        float w, h, scale, root_w, root_h;
    };
    // The scale is the smaller of w / 1280 and h / 720, and the canvas is the window divided by
    // it. For 800x600 that is the smaller of 0.625 and 0.833, so the canvas is 1280 wide and 600 /
    // 0.625 = 960 high.
    const Case cases[] = {
        {1280, 720, 1, 1280, 720},
        {1920, 1080, 1.5f, 1280, 720},
        {640, 360, 0.5f, 1280, 720},
        // Not 16:9: the whole reference layout fits, the longer side gets more room.
        {2560, 720, 1, 2560, 720},
        {2560, 1080, 1.5f, 2560 / 1.5f, 720},
        {800, 600, 0.625f, 1280, 960},
        {1024, 1024, 0.8f, 1280, 1280},
    };
    for (const Case& c : cases) {
        UiView v = UiView::for_window(c.w, c.h);
        EXPECT_NEAR(v.scale, c.scale, 1e-4f) << c.w << "x" << c.h;
        EXPECT_NEAR(v.root.w * v.scale, c.w, 0.01f) << c.w << "x" << c.h;  // the canvas covers the window
        EXPECT_NEAR(v.root.h * v.scale, c.h, 0.01f) << c.w << "x" << c.h;
        if (c.root_w > 0) {
            EXPECT_NEAR(v.root.w, c.root_w, 0.01f);
            EXPECT_NEAR(v.root.h, c.root_h, 0.01f);
        }
    }
    // A minimised window (0 x 0) still gives a usable view.
    UiView none = UiView::for_window(0, 0);
    // The canvas size comes from a division by the scale, so a scale of 0 would spread infinities
    // or NaN through the whole layout.
    EXPECT_GT(none.scale, 0);
    EXPECT_TRUE(std::isfinite(none.root.w));
}

TEST(UiView, ElementsSitWhereTheirAnchorsPutThemOnAnyWindow) {
    Engine engine;
    SceneObject& canvas = ui::canvas("HUD");
    SceneObject& tl = ui::rect(canvas, "tl", "tl", 10, 20, 100, 50);
    SceneObject& br = ui::rect(canvas, "br", "br", 10, 20, 100, 50);
    SceneObject& c = ui::rect(canvas, "c", "c", 0, 0, 200, 100);
    SceneObject& inner = ui::rect(br, "inner", "fill", 0, 0, 0, 0);
    // Created without a rect on purpose, below br, to see what window_rect falls back on.
    SceneObject& loose = engine.create_object("no rect", &br);

    // 16:9 at 1.5x: everything simply scales.
    UiView hd = UiView::for_window(1920, 1080);
    expect_rect(window_rect(tl, hd), 15, 30, 150, 75, "tl on 1920x1080");
    // Offsets count inwards from the anchored corner: the left edge is (10 + 100) * 1.5 = 165 from
    // the right side, and the top is (20 + 50) * 1.5 = 105 from the bottom.
    expect_rect(window_rect(br, hd), 1920 - 165, 1080 - 105, 150, 75, "br on 1920x1080");
    expect_rect(window_rect(c, hd), 960 - 150, 540 - 75, 300, 150, "c on 1920x1080");
    expect_rect(window_rect(inner, hd), 1920 - 165, 1080 - 105, 150, 75, "fill of br");
    expect_rect(window_rect(loose, hd), 1920 - 165, 1080 - 105, 150, 75,
                "an object with no rect takes its parent's");

    // A wide window: the corners stay in the corners, the sizes keep their shape.
    UiView wide = UiView::for_window(2560, 720);
    // The height decides here, so the scale is 1 and the extra width goes to the canvas instead of
    // stretching the elements.
    float s = wide.scale;
    expect_rect(window_rect(tl, wide), 10 * s, 20 * s, 100 * s, 50 * s, "tl on 2560x720");
    expect_rect(window_rect(br, wide), 2560 - 110 * s, 720 - 70 * s, 100 * s, 50 * s, "br on 2560x720");
    expect_rect(window_rect(c, wide), 1280 - 100 * s, 360 - 50 * s, 200 * s, 100 * s, "c on 2560x720");

    // At the reference size the desktop layout is the platform's own.
    UiView ref = UiView::for_window(1280, 720);
    UiRect platform = br.get_component<RectTransform>()->rect();
    expect_rect(window_rect(br, ref), platform.x, platform.y, platform.w, platform.h, "reference size");
}

class UiOrderAndHits : public ::testing::Test {
protected:
    // Hit tests find nothing without an active EventSystem, so each test starts with one.
    UiOrderAndHits() { engine.create_object("EventSystem").add_component<EventSystem>(); }
    // The names in drawing order: what comes later in the list is painted over what comes earlier.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const UiItem& i : collect_ui(view)) out.push_back(i.object->name());
        return out;
    }
    // The list is collected anew for each call, so a change a test has just made to the tree
    // counts at once.
    UiHit at(float x, float y) { return hit_test(collect_ui(view), x, y); }
    Engine engine;
    UiView view = UiView::for_window(1280, 720);
};

TEST_F(UiOrderAndHits, CanvasesDrawBySortOrderParentsFirstAndOnlyWhatIsOnShow) {
    // Made first but drawn after Bottom, because its sort order of 10 is the higher one.
    SceneObject& top = ui::canvas("Top", 10);
    ui::image(top, "TopPanel", "c", 0, 0, 100, 100, Color::white());
    SceneObject& holder = engine.create_object("Loader");  // a canvas below a plain object still draws
    SceneObject& bottom = ui::canvas("Bottom", 0);
    bottom.set_parent(&holder, false);
    Image& panel = ui::image(bottom, "Panel", "c", 0, 0, 400, 300, Color::white());
    ui::text(panel.object(), "Title", "hi", "t", 0, 0, 400, 40);
    ui::image(bottom, "Later", "c", 0, 0, 10, 10, Color::white());
    SceneObject& hidden = ui::rect(bottom, "Hidden", "c", 0, 0, 10, 10);
    ui::rect(hidden, "UnderHidden", "c", 0, 0, 10, 10);
    hidden.set_active(false);
    // Its -100 would put it before Bottom if it were sorted as a canvas of its own; as a child of
    // Top it comes after TopPanel.
    SceneObject& nested = ui::canvas("Nested", -100);  // inside another canvas: drawn with its tree
    nested.set_parent(&top, false);
    SceneObject& off = ui::canvas("Off", 5);
    ui::rect(off, "OffChild", "c", 0, 0, 10, 10);
    // Only the Canvas component is switched off. The object and its child stay active, yet neither
    // may be listed.
    off.get_component<Canvas>()->set_enabled(false);

    EXPECT_EQ(names(),
              (std::vector<std::string>{"Bottom", "Panel", "Title", "Later", "Top", "TopPanel", "Nested"}));

    // Equal sort orders keep the order the canvases were made in.
    ui::canvas("Also0", 0);
    auto n = names();
    // Bottom and its three elements take places 0 to 3, so index 4 is right after them and still
    // before Top.
    EXPECT_EQ(n[4], "Also0");
}

TEST_F(UiOrderAndHits, ThePointerLandsOnTheTopmostElementThatCatchesIt) {
    SceneObject& canvas = ui::canvas("HUD");
    Image& back = ui::image(canvas, "Back", "fill", 0, 0, 0, 0, {0, 0, 0, 0});  // invisible, still catches
    Button& play = ui::button(canvas, "Play", "Play", "c", 0, 0, 200, 80);
    Button& off = ui::button(canvas, "Locked", "Locked", "tl", 0, 0, 100, 100);
    off.interactable = false;
    // Play covers 540 to 740 across, and the icon takes its leftmost 40 px, so the point (560,360)
    // lies on the icon while (640,360) lies on the caption.
    Image& icon = ui::image(play.object(), "Icon", "l", 0, 0, 40, 40, Color::white());
    SceneObject& sliderObj = ui::rect(canvas, "Volume", "b", 0, 0, 300, 40);
    Slider& slider = sliderObj.add_component<Slider>();  // a control with no graphic still catches
    Image& deco = ui::image(canvas, "Deco", "br", 0, 0, 50, 50, Color::white());
    deco.raycastTarget = false;

    struct Case {
        const char* what;
        float x, y;
        // The target is the object that was hit, and the control is the one that answers for it.
        // They differ for the icon, whose control is the button above it in the tree, and the
        // control is null for a bare panel.
        SceneObject* target;
        Component* control;
    };
    const Case cases[] = {
        {"the caption lets the pointer through to its button", 640, 360, &play.object(), &play},
        {"a child image answers for its button", 560, 360, &icon.object(), &play},
        {"a dimmed button still takes the press", 50, 50, &off.object(), &off},
        {"a control without a graphic", 640, 700, &sliderObj, &slider},
        {"a graphic with raycastTarget off lets it through", 1270, 710, &back.object(), nullptr},
        {"a panel catches without a control", 300, 300, &back.object(), nullptr},
    };
    for (const Case& c : cases) {
        UiHit hit = at(c.x, c.y);
        EXPECT_EQ(hit.target, c.target) << c.what;
        EXPECT_EQ(hit.control, c.control) << c.what;
    }

    back.set_enabled(false);
    EXPECT_FALSE(at(300, 300)) << "nothing under the pointer";
    canvas.set_active(false);
    EXPECT_FALSE(at(640, 360)) << "a hidden canvas";
    // Switched on again so that the last check fails to hit for one reason only, the missing
    // EventSystem.
    canvas.set_active(true);
    engine.find_object("EventSystem")->set_active(false);
    EXPECT_FALSE(at(640, 360)) << "no EventSystem, no UI input";
}

TEST(UiControls, SliderAndScrollbarValuesUnderThePointer) {
    UiRect h{100, 0, 200, 20};  // horizontal
    UiRect v{0, 100, 20, 200};  // vertical: bottom to top
    // The pointer is 50 px into a bar of 200, so the value is 0.25. Pointers beyond either end are
    // held at the minimum or maximum, as the next two lines check.
    EXPECT_FLOAT_EQ(slider_value_at(h, 150, 10, 0, 1), 0.25f);
    EXPECT_FLOAT_EQ(slider_value_at(h, 50, 10, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(slider_value_at(h, 400, 10, 10, 20), 20.0f);
    EXPECT_FLOAT_EQ(slider_value_at(h, 200, 10, 10, 20), 15.0f);
    // Window y grows downwards while the value grows upwards: the bottom is at 300, so (300 - 250)
    // / 200 = 0.25. No direction is passed in; only the shape of the rectangle differs from the
    // calls above.
    EXPECT_FLOAT_EQ(slider_value_at(v, 10, 250, 0, 1), 0.25f);
    EXPECT_FLOAT_EQ(slider_value_at(v, 10, 100, 0, 1), 1.0f);

    // The handle (a quarter of the bar) follows the pointer's centre.
    EXPECT_FLOAT_EQ(scrollbar_value_at(h, 0.25f, 125, 10), 0.0f);
    EXPECT_FLOAT_EQ(scrollbar_value_at(h, 0.25f, 275, 10), 1.0f);
    EXPECT_FLOAT_EQ(scrollbar_value_at(h, 0.25f, 200, 10), 0.5f);
    EXPECT_FLOAT_EQ(scrollbar_value_at(v, 0.25f, 10, 125), 1.0f);  // top
    // A handle as long as the bar has no way to travel, so the value must come out as 0 and not as
    // the result of dividing by zero.
    EXPECT_FLOAT_EQ(scrollbar_value_at(h, 1, 200, 10), 0.0f);      // nothing to scroll
    UiRect hh = scrollbar_handle(h, 1, 0.25f);
    // At value 1 the handle has moved the full 150 px from the bar's left edge at 100.
    EXPECT_FLOAT_EQ(hh.x, 250);
    EXPECT_FLOAT_EQ(hh.w, 50);
    UiRect vh = scrollbar_handle(v, 1, 0.25f);
    EXPECT_FLOAT_EQ(vh.y, 100);

    UiRect f = filled_part({10, 10, 200, 20}, 0.3f);
    EXPECT_FLOAT_EQ(f.w, 60);
    EXPECT_FLOAT_EQ(filled_part({10, 10, 200, 20}, 1.5f).w, 200);
    EXPECT_FLOAT_EQ(filled_part({10, 10, 200, 20}, -1).w, 0);
    // NaN fails every ordered comparison, so it can slip through a simple clamp; it has to count
    // as empty.
    EXPECT_FLOAT_EQ(filled_part({10, 10, 200, 20}, NAN).w, 0);
}

TEST(UiText, Utf8DecodingReadsGoodCharactersAndSurvivesBadBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<uint32_t> codepoints;
    };
    // Bad input gives one replacement character per byte, and decoding picks up again at the next
    // byte. The overlong pair would spell '/', the surrogate bytes U+D800 and the last case
    // U+110000, just past the end of Unicode.
    const Case cases[] = {
        {"ascii", "Ab!", {'A', 'b', '!'}},
        {"turkish", "şİğ", {0x15F, 0x130, 0x11F}},
        {"chinese", "到达", {0x5230, 0x8FBE}},
        {"four bytes", "\xF0\x9F\x9A\x8C", {0x1F68C}},
        {"cut short", "a\xE5\x88", {'a', kReplacementCharacter, kReplacementCharacter}},
        {"stray continuation", "\x80z", {kReplacementCharacter, 'z'}},
        {"overlong", "\xC0\xAF", {kReplacementCharacter, kReplacementCharacter}},
        {"surrogate", "\xED\xA0\x80", {kReplacementCharacter, kReplacementCharacter, kReplacementCharacter}},
        {"beyond unicode",
         "\xF4\x90\x80\x80",
         {kReplacementCharacter, kReplacementCharacter, kReplacementCharacter, kReplacementCharacter}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // The loop has no step of its own: next_codepoint moves pos on, and it must do so by at
        // least one byte even on bad input, or the loop would never end.
        for (size_t pos = 0; pos < c.bytes.size();) got.push_back(next_codepoint(c.bytes, pos));
        EXPECT_EQ(got, c.codepoints) << c.what;
    }
}

TEST(UiText, TheAtlasCarriesLatinTurkishAndTheGamesChineseAndGrowsByWhatTextsShow) {
    std::set<uint32_t> base = base_codepoints();
    for (uint32_t cp : {'A', 'z', '0', '$', '%'}) EXPECT_TRUE(base.count(cp)) << cp;
    for (uint32_t cp : {0xE7u, 0x11Fu, 0x131u, 0x130u, 0xF6u, 0x15Fu, 0xFCu, 0x15Eu})
        EXPECT_TRUE(base.count(cp)) << cp;
    for (uint32_t cp : {0x5230u, 0x8FBEu, 0x76EEu, 0x7684u, 0x5730u})
        EXPECT_TRUE(base.count(cp)) << cp;  // 到达目的地
    EXPECT_FALSE(base.count(0x8F66)) << "no Chinese beyond what the game shows";

    std::set<uint32_t> s = {'a'};
    // Of these characters 'a' is already known and the repeated one counts once, so three are new.
    // The second call finds none, which shows that the first one added them to the set.
    EXPECT_EQ(collect_codepoints("abc车车", s), 3u);
    EXPECT_EQ(collect_codepoints("cab", s), 0u);

    // Ranges are pairs of first and last character, closed by a 0: A to C form one run, and E
    // stands alone as E, E. Because 0 ends the list it cannot be a character itself, and 0x1F68C
    // does not fit into 16 bits, so both are left out.
    EXPECT_EQ(glyph_ranges({'A', 'B', 'C', 'E', 0x8F66, 0x1F68C, 0}),
              (std::vector<uint16_t>{'A', 'C', 'E', 'E', 0x8F66, 0x8F66, 0}));
    EXPECT_EQ(glyph_ranges({}), (std::vector<uint16_t>{0}));
}

TEST(UiText, LinesBreakAtSpacesElseBetweenCharacters) {
    // Every character is 10 wide, so a width of 30 holds three of them, whether Latin or Chinese.
    auto ten = [](uint32_t) { return 10.0f; };
    struct Case {
        const char* what;
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // "hello world" needs 110 and only 80 is there, so the line goes back to the space, which is
    // dropped. A text ending in a newline has an empty last line, while an empty text has no lines
    // at all. Each line takes at least one character, even one too wide for it; otherwise wrapping
    // could not move on.
    const Case cases[] = {
        {"fits", "hello", 100, {"hello"}},
        {"breaks at the space", "hello world", 80, {"hello", "world"}},
        {"several spaces go at the break", "ab   cd", 30, {"ab", "cd"}},
        {"a word longer than the line is cut", "abcdefgh", 30, {"abc", "def", "gh"}},
        {"chinese breaks between characters", "到达目的地!", 30, {"到达目", "的地!"}},
        {"newlines always break", "a\nb", 100, {"a", "b"}},
        {"trailing newline", "a\n", 100, {"a", ""}},
        {"no width: no wrapping", "hello world", 0, {"hello world"}},
        {"empty", "", 100, {}},
        {"a character wider than the line", "ab", 5, {"a", "b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (std::string_view l : wrap_lines(c.text, c.width, ten)) got.emplace_back(l);
        EXPECT_EQ(got, c.lines) << c.what;
    }
}

}  // namespace
}  // namespace citybus
#endif
