/*
 * Shows the loaded scenes' objects as a tree, both in an ImGui window where fields can be edited
 * and as plain text rows. Both walks begin at the root objects and go depth first: an object, its
 * components, their public fields, then its children. In the window, draw() hands the roots to
 * draw_object(), which recurses and passes components to draw_component(); that reads a field as a
 * Value and writes it back when its widget reports a change. Buttons can change the scene during
 * the walk, so the lists of objects and components are copied first.
 */
#include "app/desktop/inspector.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cstdio>

namespace citybus {

namespace {

// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 2 gives "2" and
// 1234567 gives "1.23457e+06".
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Children are reached by recursion from their parent, so starting a walk from anything but a root
// would list them twice.
bool is_root(const SceneObject& o) { return !o.parent() && !o.destroying() && engine().in_loaded_scene(o); }

// An object at depth d puts its components and its child objects at d + 1 and fields at d + 2. A
// skipped object returns before the recursion, so its whole subtree is left out with it.
void object_rows(const SceneObject& o, int depth, bool include_inactive, std::vector<Inspector::Row>& out) {
    using Row = Inspector::Row;
    if (o.destroying() || (!include_inactive && !o.active_in_hierarchy())) return;
    out.push_back({Row::Kind::Object, depth, o.name(), {}, o.active_in_hierarchy()});
    for (const auto& c : o.components()) {
        if (c->destroying()) continue;
        out.push_back({Row::Kind::Component, depth + 1, c->type().name, {}, c->live()});
        for (const FieldInfo* f : c->type().all_fields()) {
            if (f->is_private) continue;
            size_t n = f->size(*c);
            if (!f->is_array) {
                out.push_back(
                    {Row::Kind::Field, depth + 2, f->name, Inspector::value_text(f->get(*c, 0)), c->live()});
                continue;
            }
            // One row per element: an array "stops" of two gives "stops[0]" and "stops[1]", and an
            // empty array gives no row.
            for (size_t i = 0; i < n; ++i)
                out.push_back({Row::Kind::Field, depth + 2, f->name + "[" + std::to_string(i) + "]",
                               Inspector::value_text(f->get(*c, i)), c->live()});
        }
    }
    for (const SceneObject* child : o.children()) object_rows(*child, depth + 1, include_inactive, out);
}

}  // namespace

// std::visit picks the overload for the type the Value holds, so a type added to Value needs an
// overload here as well.
std::string Inspector::value_text(const Value& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "-"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return number(f); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const Vec3& v) const {
            return "(" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + ")";
        }
        std::string operator()(const Color& c) const {
            return "rgba(" + number(c.r) + ", " + number(c.g) + ", " + number(c.b) + ", " + number(c.a) + ")";
        }
        // The reference holds an id, looked up afresh on each call; an id without an object in the
        // table reads "none".
        std::string operator()(const RefValue& r) const {
            Object* o = ObjectTable::current().get(r.id);
            if (!o) return "none";
            if (auto* so = dynamic_cast<SceneObject*>(o)) return "'" + so->name() + "'";
            if (auto* c = dynamic_cast<Component*>(o))
                return c->type().name + " on '" + c->object().name() + "'";
            return "?";
        }
    };
    return std::visit(Visitor{}, value);
}

// Independent of the window: it works while that is closed, ignores the name filter, and returns
// an empty list when there is no engine.
std::vector<Inspector::Row> Inspector::rows(bool include_inactive) {
    std::vector<Row> out;
    if (!Engine::exists()) return out;
    for (const auto& o : engine().objects())
        if (o && is_root(*o)) object_rows(*o, 0, include_inactive, out);
    return out;
}

void Inspector::draw() {
    if (!m_open || !ImGui::GetCurrentContext() || !Engine::exists()) return;
    ImGui::SetNextWindowSize({440, 620}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    // Begin() returns false while the window is collapsed, yet ImGui still wants the matching
    // End(). An "expand all" request stays pending on this path, since the flag is cleared at the
    // bottom of draw().
    if (!ImGui::Begin("Inspector (F1)", &m_open)) {
        ImGui::End();
        return;
    }
    ImGui::Checkbox("switched-off objects", &m_show_inactive);
    ImGui::SameLine();
    if (ImGui::SmallButton("expand all")) m_expand_all = true;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##filter", "name filter", &m_filter);
    ImGui::Separator();
    ImGui::BeginChild("tree");
    // Copy the roots: an operation run from here may create or destroy objects.
    std::vector<Ref<SceneObject>> roots;
    for (const auto& o : engine().objects())
        if (o && is_root(*o)) roots.emplace_back(o.get());
    // A root is resolved when its turn comes, so one that an earlier root's button destroyed is
    // passed over once its reference yields nothing.
    for (auto& r : roots)
        if (SceneObject* o = r.get()) draw_object(*o);
    ImGui::EndChild();
    ImGui::End();
    // The request lasts for one drawn frame; left set, it would reopen nodes the user closes.
    m_expand_all = false;
}

void Inspector::draw_object(SceneObject& o) {
    if (o.destroying() || (!m_show_inactive && !o.active_in_hierarchy())) return;
    // The match is a case-sensitive substring, and an empty filter matches everything. Children of
    // an object that fails it appear at that object's own level, because no tree node was opened
    // for it.
    bool matches = m_filter.empty() || o.name().find(m_filter) != std::string::npos;
    if (!matches) {
        // Still look below: a child may match.
        for (SceneObject* child : std::vector<SceneObject*>(o.children())) draw_object(*child);
        return;
    }
    // All object nodes share the label "obj", so the pushed index is what keeps their open states
    // apart, even for objects with equal names.
    ImGui::PushID(static_cast<int>(o.id().index));
    if (!o.active_in_hierarchy())
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    if (m_expand_all) ImGui::SetNextItemOpen(true);
    bool open = ImGui::TreeNode("obj", "%s", o.name().c_str());
    if (!o.active_in_hierarchy()) ImGui::PopStyleColor();
    if (open) {
        bool active = o.active_self();
        // The box shows the object's own switch, while the grey text follows the hierarchy: a
        // ticked object under a switched-off parent is still grey. Switching comes after the
        // colour was popped, so push and pop see the same state.
        if (ImGui::Checkbox("active", &active)) o.set_active(active);
        ImGui::SameLine();
        ImGui::TextDisabled("tag %s, layer %d", o.tag().c_str(), o.layer());
        std::vector<Ref<Component>> components;
        for (const auto& c : o.components())
            if (!c->destroying()) components.emplace_back(c.get());
        for (auto& c : components)
            if (Component* comp = c.get()) draw_component(*comp);
        for (SceneObject* child : std::vector<SceneObject*>(o.children())) draw_object(*child);
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void Inspector::draw_component(Component& c) {
    ImGui::PushID(static_cast<int>(c.id().index));
    if (m_expand_all) ImGui::SetNextItemOpen(true);
    bool open = ImGui::TreeNode("comp", "%s%s", c.type().name.c_str(), c.live() ? "" : " (off)");
    if (open) {
        bool enabled = c.enabled();
        if (ImGui::Checkbox("enabled", &enabled)) c.set_enabled(enabled);
        for (const FieldInfo* f : c.type().all_fields()) {
            if (f->is_private) continue;
            size_t n = f->size(c);
            for (size_t i = 0; i < n; ++i) {
                std::string label = f->is_array ? f->name + "[" + std::to_string(i) + "]" : f->name;
                ImGui::PushID(label.c_str());
                Value v = f->get(c, i);
                // The kind picks the widget, and get_if guards the std::get: a Value holding
                // another type falls back to a default instead of throwing. set() runs only on the
                // frames in which the widget reports an edit.
                switch (f->kind) {
                    case FieldKind::Bool: {
                        bool b = std::get_if<bool>(&v) ? std::get<bool>(v) : false;
                        if (ImGui::Checkbox(label.c_str(), &b)) f->set(c, i, b);
                        break;
                    }
                    case FieldKind::Int: {
                        int x = std::get_if<int>(&v) ? std::get<int>(v) : 0;
                        if (ImGui::InputInt(label.c_str(), &x)) f->set(c, i, x);
                        break;
                    }
                    case FieldKind::Float: {
                        float x = std::get_if<float>(&v) ? std::get<float>(v) : 0;
                        if (ImGui::DragFloat(label.c_str(), &x, 0.01f)) f->set(c, i, x);
                        break;
                    }
                    case FieldKind::String: {
                        std::string s =
                            std::get_if<std::string>(&v) ? std::get<std::string>(v) : std::string();
                        if (ImGui::InputText(label.c_str(), &s)) f->set(c, i, s);
                        break;
                    }
                    case FieldKind::Vec3: {
                        // ImGui receives a pointer to x and edits three floats in a row, so this
                        // relies on x, y and z lying next to each other; the colour case does the
                        // same with four.
                        Vec3 x = std::get_if<Vec3>(&v) ? std::get<Vec3>(v) : Vec3{0};
                        if (ImGui::DragFloat3(label.c_str(), &x.x, 0.05f)) f->set(c, i, x);
                        break;
                    }
                    case FieldKind::Color: {
                        Color x = std::get_if<Color>(&v) ? std::get<Color>(v) : Color::white();
                        if (ImGui::ColorEdit4(label.c_str(), &x.r, ImGuiColorEditFlags_Float))
                            f->set(c, i, x);
                        break;
                    }
                    case FieldKind::ObjectRef:
                    case FieldKind::ComponentRef:
                        ImGui::Text("%s: %s", label.c_str(), value_text(v).c_str());
                        break;
                }
                ImGui::PopID();
            }
            // The element loop draws nothing for an empty array, so this line keeps the field
            // visible.
            if (f->is_array && n == 0) ImGui::TextDisabled("%s: (empty)", f->name.c_str());
        }
        // Named operations, run as a button would run them.
        int shown = 0;
        // Goes from the component's own type up through its bases. Three buttons share a row:
        // numbers 0, 3 and 6 start a new one, the others continue it.
        for (const TypeInfo* t = &c.type(); t; t = t->base)
            for (const OpInfo& op : t->ops) {
                if (shown++ % 3) ImGui::SameLine();
                if (ImGui::SmallButton(op.name.c_str())) c.call(op.name);
            }
        ImGui::TreePop();
    }
    ImGui::PopID();
}

}  // namespace citybus
