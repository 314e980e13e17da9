/*
 * Checks the inspector first as data, then as a window. Rows built from live objects are flattened
 * to text and compared in order, and single field values are compared with the text they should
 * read as. The window test then runs real UI frames without a visible screen: new_frame, inspector
 * draw and painter draw in that order, because the window's state and the vertex count are read
 * only after the painter has finished the frame.
 */
#if CITYBUS_HAS_DESKTOP
#include "app/desktop/inspector.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/desktop/ui_painter.h"
#include "platform/ui/ui.h"

namespace citybus {
namespace {

using Row = Inspector::Row;

TEST(Inspector, ListsLiveObjectsWithTheirComponentsAndPublicFieldsInTableOrder) {
    Engine engine;
    SceneObject& bus = engine.create_object("Bus");
    SceneObject& door = engine.create_object("Door", &bus);
    SceneObject& spare = engine.create_object("Spare", &bus);
    spare.set_active(false);
    Image& img = door.add_component<Image>();
    img.sprite = "fuel";
    img.fillAmount = 0.5f;
    Button& b = door.add_component<Button>();
    b.set_enabled(false);
    engine.create_template("Passenger").add_component<Text>();  // templates are not on show

    std::vector<Row> rows = Inspector::rows();
    std::vector<std::string> got;
    // Depth becomes leading spaces, so one string per row checks nesting, label and value
    // together. A field at depth 3 with the value 0.5 reads as "   fillAmount=0.5".
    for (const Row& r : rows)
        got.push_back(std::string(r.depth, ' ') + r.label + (r.value.empty() ? "" : "=" + r.value));
    // UiElement's fields come before Image's own; the disabled Button is listed, marked not live.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "Bus",
                       " Door",
                       "  Image",
                       "   color=rgba(1, 1, 1, 1)",
                       "   raycastTarget=true",
                       "   sprite=\"fuel\"",
                       "   filled=false",
                       "   fillAmount=0.5",
                       "  Button",
                       "   interactable=true",
                   }));
    // The indexes count from 0 in the list above: row 2 is the Image and row 8 the Button, after
    // the Image's five fields.
    EXPECT_FALSE(rows[8].active) << "the switched-off button";
    EXPECT_TRUE(rows[2].active);

    // Switched-off objects on request, marked.
    bool found = false;
    for (const Row& r : Inspector::rows(true))
        if (r.label == "Spare") found = !r.active;
    EXPECT_TRUE(found);
}

TEST(Inspector, ValuesReadAsText) {
    Engine engine;
    SceneObject& target = engine.create_object("Stop");
    Button& button = target.add_component<Button>();
    struct Case {
        Value value;
        std::string text;
    };
    const Case cases[] = {
        {std::monostate{}, "-"},
        {true, "true"},
        {-3, "-3"},
        {0.25f, "0.25"},
        {std::string("34 CB 01"), "\"34 CB 01\""},
        {Vec3{1, -2.5f, 0}, "(1, -2.5, 0)"},
        {Color{1, 0.5f, 0, 1}, "rgba(1, 0.5, 0, 1)"},
        {RefValue{}, "none"},
        {RefValue{target.id()}, "'Stop'"},
        {RefValue{button.id()}, "Button on 'Stop'"},
    };
    for (const Case& c : cases) EXPECT_EQ(Inspector::value_text(c.value), c.text);
    // The id is copied while the object still exists, because target must not be used once it has
    // been destroyed.
    ObjectId gone = target.id();
    engine.destroy(target);
    engine.frame(0.02);
    EXPECT_EQ(Inspector::value_text(RefValue{gone}), "none") << "a destroyed target";
}

TEST(Inspector, TheWindowOpensOnToggleAndDrawsEveryKindOfField) {
    Engine engine;
    SceneObject& o = engine.create_object("Everything");
    o.add_component<Image>();
    o.add_component<Text>().text = "到达目的地!";
    // One empty entry keeps the event list from being empty when its row is drawn.
    o.add_component<InputField>().onEndEdit.push_back({});
    o.add_component<Slider>();
    UiPainter painter;
    ASSERT_TRUE(painter.init(nullptr, nullptr));
    Inspector inspector;
    painter.new_frame();
    inspector.draw();
    painter.draw(1280, 720);
    EXPECT_EQ(ImGui::FindWindowByName("Inspector (F1)"), nullptr) << "closed until F1";

    inspector.toggle();
    painter.new_frame();
    inspector.draw();
    painter.draw(1280, 720);
    ImGuiWindow* w = ImGui::FindWindowByName("Inspector (F1)");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Active);
    // Taken with the window open but its nodes shut, as the baseline for the expanded frame below.
    int collapsed = ImGui::GetIO().MetricsRenderVertices;

    // Every node open: each field kind draws its editor.
    inspector.expand_all();
    painter.new_frame();
    inspector.draw();
    painter.draw(1280, 720);
    EXPECT_GT(ImGui::GetIO().MetricsRenderVertices, collapsed + 1000);

    inspector.toggle();
    painter.new_frame();
    inspector.draw();
    painter.draw(1280, 720);
    EXPECT_FALSE(ImGui::FindWindowByName("Inspector (F1)")->Active);
}

}  // namespace
}  // namespace citybus
#endif
