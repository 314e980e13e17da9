/*
 * Turns a written path into a Place, which says what kind of thing the path leads to and where it
 * is, and then reads, writes, prints or compares the value there. resolve finds the starting
 * component or the clock and takes the steps one at a time; a reference is followed only when
 * another member is asked of it, so a path that ends on one yields the reference itself. Failures
 * come back as an empty result, null or false, with the reason in `error`, and the caller adds the
 * command and path. A Place holds plain pointers to live components and objects, so it should be
 * used at once and not kept over frames.
 */
#include "app/script_paths.h"

#include <charconv>
#include <cmath>

#include "app/placement.h"
#include "platform/engine.h"

namespace citybus::script {

namespace {

// The message in write spells this limit out as "0 to 100", so change both together.
constexpr double kMaxTimeScale = 100;

// These names win over component types and fields when asked of an object. A name added here also
// needs its own branch in read, whose last line answers `layer` for whatever is left, and one in
// write if scripts may set it.
const char* kObjectProperties[] = {"active", "activeSelf", "position", "name", "tag", "layer"};

bool is_object_property(const std::string& name) {
    for (const char* p : kObjectProperties)
        if (name == p) return true;
    return false;
}

// Quotes and backslashes inside the text get a backslash in front, so the end of the value is
// clear in a message: a"b is shown as "a\"b". Other characters pass through unchanged.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string number_text(double v) {
    char buf[64];
    // to_chars gives the shortest text that reads back as the same number. Going through float is
    // what keeps it short: a field holding 0.1f prints as 0.1, while the same value as a double
    // would print as 0.10000000149011612.
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    return std::string(buf, r.ptr);
}

// The phrases have to fit two sentences: "takes a number, found ..." in write and "is a number and
// has no member ..." in step.
std::string kind_text(const FieldInfo& f) {
    switch (f.kind) {
        case FieldKind::Bool:
            return "true or false";
        case FieldKind::Int:
            return "a whole number";
        case FieldKind::Float:
            return "a number";
        case FieldKind::String:
            return "a string";
        case FieldKind::Vec3:
            return "a vector (x,y,z)";
        case FieldKind::Color:
            return "a colour (r,g,b,a)";
        case FieldKind::ObjectRef:
            return "a scene object";
        case FieldKind::ComponentRef: {
            const TypeInfo* t = f.ref_type ? f.ref_type() : nullptr;
            return t ? "a " + t->name : std::string("a component");
        }
    }
    return "a value";
}

// Gives null both for a value that is no reference and for a reference whose id finds no object,
// so callers need only one check.
Object* target_of(const Value& v) {
    auto* r = std::get_if<RefValue>(&v);
    return r ? ObjectTable::current().get(r->id) : nullptr;
}

Place component_place(Component& c, std::string where) {
    Place p;
    p.kind = Place::Kind::Component;
    p.component = &c;
    // The object is filled in as well, because step falls back to the object's members when the
    // component has none of that name.
    p.object = &c.object();
    p.where = std::move(where);
    return p;
}

Place object_place(SceneObject& o, std::string where) {
    Place p;
    p.kind = Place::Kind::Object;
    p.object = &o;
    p.where = std::move(where);
    return p;
}

Place field_place(Component& c, const FieldInfo& f, std::string where) {
    Place p;
    p.kind = Place::Kind::Field;
    p.component = &c;
    p.object = &c.object();
    p.field = &f;
    // An array field starts out as the whole array. An index step has to pick an entry before it
    // can be read, written or followed.
    p.whole_array = f.is_array;
    p.where = std::move(where);
    return p;
}

// A member of a scene object: its properties, its component of a type, or the field of the one
// component on it that has a field of that name.
std::optional<Place> object_member(SceneObject& o, const std::string& m, const std::string& who,
                                   const std::string& where, std::string& error) {
    if (is_object_property(m)) {
        Place p;
        p.kind = Place::Kind::Property;
        p.object = &o;
        p.property = m;
        p.where = where;
        return p;
    }
    // A registered type name is final: if the object lacks that component, the path fails here and
    // is not tried as a field name. The result therefore does not depend on which fields the other
    // components happen to have.
    if (const TypeInfo* t = TypeRegistry::find(m)) {
        if (Component* c = o.get_component(*t)) return component_place(*c, where);
        error = who + ": object \"" + o.name() + "\" has no " + t->name + " component";
        return std::nullopt;
    }
    Component* owner = nullptr;
    const FieldInfo* field = nullptr;
    int owners = 0;
    for (auto& c : o.components()) {
        // A component on its way out is passed over, so it can neither be picked nor make a name
        // ambiguous.
        if (c->destroying()) continue;
        if (const FieldInfo* f = c->type().find_field(m)) {
            // Keeps the first match for the place or the message, but goes on counting. With
            // `speed` on two components, owners ends at 2, and the message suggests the first
            // one's type, as in `.Type.speed`.
            if (!owner) owner = c.get(), field = f;
            ++owners;
        }
    }
    if (owners == 1) return field_place(*owner, *field, where);
    if (owners > 1) {
        error = who + ": object \"" + o.name() + "\" has " + std::to_string(owners) +
                " components with a field " + m + "; name the component, e.g. ." + owner->type().name + "." +
                m;
        return std::nullopt;
    }
    error = who + " has no field, property or component named " + m;
    return std::nullopt;
}

std::optional<Place> step(const Place& from, const ScriptPath::Step& s, std::string& error) {
    if (s.is_index()) {
        // An index works on the field itself, without following references. An entry already
        // picked has whole_array false, so a second index such as `[0][1]` is refused here.
        if (from.kind != Place::Kind::Field || !from.whole_array) {
            error = from.where + " is not an array";
            return std::nullopt;
        }
        size_t size = from.field->size(*from.component);
        // Valid indices run from 0 to size - 1: with 3 entries, 2 is the last and 3 is refused. An
        // empty array refuses every index.
        if (s.index >= size) {
            error = "index " + std::to_string(s.index) + " is out of range: " + from.where + " has " +
                    std::to_string(size) + (size == 1 ? " entry" : " entries");
            return std::nullopt;
        }
        // The copy keeps the component and field, and only the choice of entry changes. The size
        // was checked just now, so the Place is meant to be used before the array can shrink.
        Place p = from;
        p.whole_array = false;
        p.index = s.index;
        p.where += "[" + std::to_string(s.index) + "]";
        return p;
    }

    // A member is asked of what a reference points to, not of the reference. follow leaves other
    // places as they are, and it keeps the path text, so messages show the route the script wrote.
    std::optional<Place> at = follow(from, error);
    if (!at) return std::nullopt;
    std::string where = at->where + "." + s.member;
    switch (at->kind) {
        case Place::Kind::Component: {
            // Declared fields come first, so a component with its own field called `enabled` gives
            // that field and not the built-in switch. The object's members are tried last.
            if (const FieldInfo* f = at->component->type().find_field(s.member))
                return field_place(*at->component, *f, where);
            if (s.member == "enabled") {
                Place p = *at;
                p.kind = Place::Kind::Enabled;
                p.where = where;
                return p;
            }
            // Everything its object offers.
            return object_member(*at->object, s.member, at->where, where, error);
        }
        case Place::Kind::Object:
            return object_member(*at->object, s.member, at->where, where, error);
        case Place::Kind::Field:
            // A member cannot be asked of a whole array, even of references, since it would not be
            // clear which entry is meant.
            if (at->whole_array) {
                error = at->where + " is an array; pick an entry with [i]";
                return std::nullopt;
            }
            // follow has already replaced object and component references, so what reaches this
            // line is a plain value. Vectors and colours are read and written whole; a path cannot
            // go into their components.
            error = at->where + " is " + kind_text(*at->field) + " and has no member " + s.member;
            return std::nullopt;
        case Place::Kind::Time:
        case Place::Kind::Enabled:
        case Place::Kind::Property:
            error = at->where + " has no member " + s.member;
            return std::nullopt;
    }
    return std::nullopt;
}

// Only the member name is carried, as the clock belongs to no component or object. resolve checks
// the name before calling this.
Place time_place(const std::string& member) {
    Place p;
    p.kind = Place::Kind::Time;
    p.property = member;
    p.where = "Time." + member;
    return p;
}

// Turns a value into the one the field stores: whole floats for ints, a colour from (r,g,b), the
// object of a component for an object reference, the component of an object for a component one.
std::optional<Value> convert_for(const FieldInfo& f, const Value& v) {
    // An empty result means the value cannot fit. Pairs not handled here pass through unchanged,
    // and the field's own set has the last word on them.
    switch (f.kind) {
        case FieldKind::Int:
            if (auto* x = std::get_if<float>(&v)) {
                // 3.0 becomes 3, while 2.5 is refused, not rounded, so a script cannot lose a
                // fraction unnoticed.
                if (std::floor(*x) != *x || std::abs(*x) > 2147483647.0f) return std::nullopt;
                return Value(static_cast<int>(*x));
            }
            break;
        case FieldKind::Color:
            // (1,0.5,0) becomes the colour (1,0.5,0,1). values_match reads three numbers the same
            // way, so a colour set like this also passes an `expect` with the same text.
            if (auto* x = std::get_if<Vec3>(&v)) return Value(Color{x->x, x->y, x->z, 1});
            break;
        case FieldKind::ObjectRef:
            if (auto* c = dynamic_cast<Component*>(target_of(v))) return Value(RefValue{c->object().id()});
            break;
        case FieldKind::ComponentRef:
            if (auto* o = dynamic_cast<SceneObject*>(target_of(v))) {
                const TypeInfo* t = f.ref_type ? f.ref_type() : nullptr;
                Component* c = t ? o->get_component(*t) : nullptr;
                // An object without the needed component is refused. Letting it through would hand
                // a scene object's id to a field meant for a component.
                if (!c) return std::nullopt;
                return Value(RefValue{c->id()});
            }
            break;
        default:
            break;
    }
    return v;
}

}  // namespace

// Picks without guessing: a single instance is taken whether active or not, and among several only
// a sole active one will do. With 3 found and 1 active that one is returned; with 3 found and 2
// active the path fails, reporting both counts.
Component* pick_instance(const TypeInfo& type, const std::optional<std::string>& object_name,
                         std::string& error) {
    std::vector<Component*> found = engine().find_all(type, true);
    // The name filter runs before the counting, so `Type@Name` can still be ambiguous if several
    // objects share the name; the active rule then applies to those alone.
    if (object_name) std::erase_if(found, [&](Component* c) { return c->object().name() != *object_name; });
    if (found.size() == 1) return found[0];
    std::vector<Component*> active;
    for (Component* c : found)
        if (c->object().active_in_hierarchy()) active.push_back(c);
    if (active.size() == 1) return active[0];

    std::string on = object_name ? " on objects named \"" + *object_name + "\"" : " in the loaded scenes";
    if (found.empty()) {
        error = "expected an instance of " + type.name + on + ", found none";
        return nullptr;
    }
    error = "expected one instance of " + type.name + on + ", found " + std::to_string(found.size()) + " (" +
            std::to_string(active.size()) + " active), none picked";
    // The hint is left out when the script already gave an object name, where it would be no help.
    if (!object_name) error += "; pick one with " + type.name + "@ObjectName";
    return nullptr;
}

// `steps` limits how many of the path's steps are taken. With 2 on a path of 3, the result is the
// place the last step applies to, which is what a caller needs when that step names an operation
// and not a value.
std::optional<Place> resolve(const ScriptPath& path, size_t steps, std::string& error) {
    std::optional<Place> at;
    size_t first = 0;
    // Only the bare word means the clock. `Time@Name` goes through the type registry like any
    // other selector.
    if (path.type == "Time" && !path.object) {
        if (path.steps.empty() || path.steps[0].is_index() || steps == 0) {
            error = "Time needs a member: Time.time, Time.timeScale or Time.unscaledTime";
            return std::nullopt;
        }
        const std::string& m = path.steps[0].member;
        if (m != "time" && m != "timeScale" && m != "unscaledTime") {
            error = "Time has no member " + m + " (Time.time, Time.timeScale, Time.unscaledTime)";
            return std::nullopt;
        }
        at = time_place(m);
        // The member has been used up by time_place, so the loop starts after it. A further step,
        // as in `Time.time.x`, is then refused by step.
        first = 1;
    } else {
        const TypeInfo* type = TypeRegistry::find(path.type);
        if (!type) {
            error = "no component type named " + path.type;
            // A lone word that is no type was probably meant as text, for instance a string value
            // written without quotes, so the message says how to write one.
            if (path.steps.empty() && !path.object) error += " (text goes in double quotes)";
            return std::nullopt;
        }
        Component* c = pick_instance(*type, path.object, error);
        if (!c) return std::nullopt;
        std::string where = path.type;
        if (path.object) where += "@" + *path.object;
        at = component_place(*c, where);
    }
    for (size_t i = first; i < steps && i < path.steps.size(); ++i) {
        // Each step starts from the place the last one reached, and the first failure ends the
        // walk with the message that step wrote.
        at = step(*at, path.steps[i], error);
        if (!at) return std::nullopt;
    }
    return at;
}

std::optional<Place> follow(const Place& place, std::string& error) {
    // Whole arrays and places that are no field come back unchanged and without an error. Only a
    // single reference entry can be followed.
    if (place.kind != Place::Kind::Field || place.whole_array) return place;
    FieldKind k = place.field->kind;
    if (k != FieldKind::ObjectRef && k != FieldKind::ComponentRef) return place;
    Object* target = target_of(place.field->get(*place.component, place.index));
    // A target being destroyed counts as null even though its id can still be found, so the path
    // does not go on into an object that is about to disappear.
    if (auto* c = dynamic_cast<Component*>(target); c && !c->destroying())
        return component_place(*c, place.where);
    if (auto* o = dynamic_cast<SceneObject*>(target); o && !o->destroying())
        return object_place(*o, place.where);
    error = place.where + " is null";
    return std::nullopt;
}

// GCC 12 sees the string inside a Value that holds a bool or a number as possibly uninitialized when
// the Value is moved into the optional these return (std::variant inlined; a known false positive of
// -Wmaybe-uninitialized). Quietened for these two functions alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::optional<Value> read(const Place& p, std::string& error) {
    switch (p.kind) {
        case Place::Kind::Time: {
            const TimeState& t = engine().time();
            if (p.property == "timeScale") return Value(t.time_scale);
            // A Value holds floats, so the engine's double is narrowed here. After an hour,
            // neighbouring floats are about 0.00024 s apart, so finer differences are lost to a
            // script.
            if (p.property == "unscaledTime") return Value(static_cast<float>(t.unscaled_time));
            return Value(static_cast<float>(engine().now()));
        }
        case Place::Kind::Component:
            // A component or object reads as a reference to itself, which lets `expect` compare it
            // with a reference field.
            return Value(RefValue{p.component->id()});
        case Place::Kind::Object:
            return Value(RefValue{p.object->id()});
        case Place::Kind::Enabled:
            return Value(p.component->enabled());
        case Place::Kind::Field: {
            if (p.whole_array) {
                size_t n = p.field->size(*p.component);
                error = p.where + " is an array of " + std::to_string(n) + (n == 1 ? " entry" : " entries") +
                        "; pick one with [i]";
                return std::nullopt;
            }
            Value v = p.field->get(*p.component, p.index);
            // An empty value from the field's getter means it has nothing a script can read. It is
            // turned into an error so that it is not compared or written elsewhere as if it were a
            // value.
            if (std::holds_alternative<std::monostate>(v)) {
                error = p.where + " cannot be read";
                return std::nullopt;
            }
            return v;
        }
        case Place::Kind::Property: {
            const SceneObject& o = *p.object;
            // `active` also depends on the objects above this one, while `activeSelf` is its own
            // switch. An object can therefore have activeSelf true and active false.
            if (p.property == "active") return Value(o.active_in_hierarchy());
            if (p.property == "activeSelf") return Value(o.active_self());
            if (p.property == "position") return Value(o.position());
            if (p.property == "name") return Value(o.name());
            if (p.property == "tag") return Value(o.tag());
            return Value(o.layer());
        }
    }
    return std::nullopt;
}

bool write(const Place& p, const Value& v, std::string& error) {
    // Records the message and returns false, so each case can refuse in a single return statement.
    auto refuse = [&](const std::string& wanted) {
        error = p.where + " takes " + wanted + ", found " + format_value(v);
        return false;
    };
    switch (p.kind) {
        case Place::Kind::Time: {
            // The other clock members can only be read; leaving the switch takes them to "cannot
            // be set" at the end.
            if (p.property != "timeScale") break;
            std::optional<double> s = as_number(v);
            // Above 100 a frame would owe more fixed steps than a run can take.
            if (!s || *s < 0 || *s > kMaxTimeScale) return refuse("a number from 0 to 100");
            Time::set_time_scale(static_cast<float>(*s));
            return true;
        }
        case Place::Kind::Component:
        case Place::Kind::Object:
            error = p.where + " names " + (p.kind == Place::Kind::Object ? "a scene object" : "a component") +
                    ", not a value; name one of its fields";
            return false;
        case Place::Kind::Enabled: {
            auto* b = std::get_if<bool>(&v);
            if (!b) return refuse("true or false");
            p.component->set_enabled(*b);
            return true;
        }
        case Place::Kind::Field: {
            if (p.whole_array) {
                error = p.where + " is an array; set one entry with [i]";
                return false;
            }
            // Both conversion and the field's own setter can refuse, and either way the message
            // names the kind the field wants.
            std::optional<Value> stored = convert_for(*p.field, v);
            if (!stored || !p.field->set(*p.component, p.index, *stored)) return refuse(kind_text(*p.field));
            return true;
        }
        case Place::Kind::Property: {
            // Only the object's own switch can be set. `active` falls through to "cannot be set",
            // because it follows from the parents too.
            if (p.property == "activeSelf") {
                auto* b = std::get_if<bool>(&v);
                if (!b) return refuse("true or false");
                p.object->set_active(*b);
                return true;
            }
            if (p.property == "position") {
                auto* pos = std::get_if<Vec3>(&v);
                if (!pos) return refuse("a vector (x,y,z)");
                // The object keeps its rotation. Going through place_at_rest, not a bare change of
                // position, makes this the same kind of move as place-bus.
                place_at_rest(*p.object, *pos, p.object->rotation());
                return true;
            }
            break;
        }
    }
    error = p.where + " cannot be set";
    return false;
}
#pragma GCC diagnostic pop

// std::visit must be able to call Format for each kind a Value can hold, so a new kind needs an
// overload here.
std::string format_value(const Value& value) {
    struct Format {
        std::string operator()(std::monostate) const { return "nothing"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return number_text(f); }
        std::string operator()(const std::string& s) const { return quoted(s); }
        std::string operator()(const Vec3& v) const {
            return "(" + number_text(v.x) + ", " + number_text(v.y) + ", " + number_text(v.z) + ")";
        }
        std::string operator()(const Color& c) const {
            return "(" + number_text(c.r) + ", " + number_text(c.g) + ", " + number_text(c.b) + ", " +
                   number_text(c.a) + ")";
        }
        std::string operator()(const RefValue& r) const {
            // The id is looked up when the text is made, so a reference whose object is gone
            // prints as "null", just like one that was not set.
            Object* o = ObjectTable::current().get(r.id);
            if (auto* so = dynamic_cast<SceneObject*>(o)) return "object " + quoted(so->name());
            if (auto* c = dynamic_cast<Component*>(o))
                return c->type().name + " on " + quoted(c->object().name());
            return "null";
        }
    };
    return std::visit(Format{}, value);
}

// A bool is not a number here, so `true` does not match 1.
bool is_numeric(const Value& v) { return std::holds_alternative<int>(v) || std::holds_alternative<float>(v); }

std::optional<double> as_number(const Value& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* f = std::get_if<float>(&v)) return *f;
    return std::nullopt;
}

namespace {
std::optional<glm::vec4> as_vec4(const Value& v) {
    if (auto* c = std::get_if<Color>(&v)) return glm::vec4(c->r, c->g, c->b, c->a);
    return std::nullopt;
}
}  // namespace

// The kinds are tried from loose to strict: numbers, vectors, colours, references, then plain
// equality. `by_distance` changes only vectors and colours, from a limit on each component to one
// on the length of the difference.
bool values_match(const Value& a, const Value& b, double tolerance, bool by_distance) {
    // Floats read back from float fields: allow for the rounding of the literal itself.
    const double tol = tolerance + 1e-7;
    // Integers and floats are compared as doubles, so a whole-number field holding 3 matches 3.0.
    if (is_numeric(a) && is_numeric(b)) return std::abs(*as_number(a) - *as_number(b)) <= tol;
    if (auto* x = std::get_if<Vec3>(&a))
        if (auto* y = std::get_if<Vec3>(&b)) {
            if (by_distance) return glm::length(*x - *y) <= tol;
            return std::abs(x->x - y->x) <= tol && std::abs(x->y - y->y) <= tol &&
                   std::abs(x->z - y->z) <= tol;
        }
    // A colour against (r,g,b) means alpha 1.
    auto colour = [](const Value& v) -> std::optional<glm::vec4> {
        if (auto c = as_vec4(v)) return c;
        if (auto* p = std::get_if<Vec3>(&v)) return glm::vec4(p->x, p->y, p->z, 1);
        return std::nullopt;
    };
    // Two plain vectors were settled above, so at least one side is a real colour here. If the
    // other is neither a colour nor three numbers, the values do not match.
    if (std::holds_alternative<Color>(a) || std::holds_alternative<Color>(b)) {
        auto x = colour(a), y = colour(b);
        if (!x || !y) return false;
        // The length covers alpha too: colours that differ only by 0.3 in alpha are 0.3 apart.
        if (by_distance) return glm::length(*x - *y) <= tol;
        for (int i = 0; i < 4; ++i)
            if (std::abs((*x)[i] - (*y)[i]) > tol) return false;
        return true;
    }
    if (std::holds_alternative<RefValue>(a) && std::holds_alternative<RefValue>(b)) {
        Object* x = target_of(a);
        Object* y = target_of(b);
        // The objects found are compared, not the ids, so two references that both lead nowhere
        // are equal. That is how a reference to a destroyed object matches null.
        if (x == y) return true;
        // A component compared with a scene object stands for its object.
        auto object_of = [](Object* o) -> Object* {
            if (auto* c = dynamic_cast<Component*>(o)) return &c->object();
            return o;
        };
        bool x_obj = dynamic_cast<SceneObject*>(x) != nullptr;
        bool y_obj = dynamic_cast<SceneObject*>(y) != nullptr;
        return x && y && x_obj != y_obj && object_of(x) == object_of(y);
    }
    // What is left is compared exactly, without the tolerance. Values of different kinds, such as
    // a string and a number, are unequal.
    return a == b;
}

}  // namespace citybus::script
