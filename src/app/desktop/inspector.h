#pragma once
// A small debug window (F1): the scene objects of the loaded scenes as a tree, each with its
// components and their public fields from the type table. Bool, int, float, string, vector and colour
// fields can be edited in place; references show what they point at; a component's named operations
// run from a button, as a UI button would run them.
//
// Call order: the desktop loop calls toggle() on F1, and draw() every frame between
// UiPainter::new_frame() and UiPainter::draw() (the painter owns the ImGui frame).

#include <string>
#include <vector>

#include "platform/engine.h"

namespace citybus {

class Inspector {
public:
    void toggle() { m_open = !m_open; }
    bool is_open() const { return m_open; }
    // Opens every node on the next draw (also a button in the window).
    void expand_all() { m_expand_all = true; }
    void draw();

    // What the window lists, as plain rows: objects (depth = nesting), their components and the
    // components' public fields with their values in text.
    struct Row {
        enum class Kind { Object, Component, Field };
        Kind kind = Kind::Object;
        int depth = 0;
        std::string label;   // object name, component type, field name (arrays: "name[i]")
        std::string value;   // fields only
        bool active = true;  // object active in the hierarchy, component live
    };
    // `include_inactive`: also objects that are switched off (and everything under them).
    static std::vector<Row> rows(bool include_inactive = false);
    // A field value as the window shows it.
    static std::string value_text(const Value& value);

private:
    void draw_object(SceneObject& object);
    void draw_component(Component& component);
    bool m_open = false;
    bool m_show_inactive = false;
    bool m_expand_all = false;
    std::string m_filter;
};

}  // namespace citybus
