#pragma once
// How a script path reaches into the running game: the selector picks a component instance, each
// step goes to a field, an array entry, the target of a reference, a property of a scene object or
// another component of the same object. All field access goes through the type table.

#include <optional>
#include <string>

#include "app/script.h"

namespace citybus::script {

// Where a path has got to. The pointers hold for the current command only (no frame runs between).
struct Place {
    enum class Kind { Time, Component, Object, Field, Enabled, Property };
    Kind kind = Kind::Component;
    Component* component = nullptr;  // Component, Field, Enabled
    SceneObject* object = nullptr;   // Object, Property
    const FieldInfo* field = nullptr;
    bool whole_array = false;  // a Field not yet indexed
    size_t index = 0;
    std::string property;  // Property and Time members
    std::string where;     // the path up to here, for messages
};

// The single instance of `type` in the loaded scenes (or, of several, the only active one), if
// `object_name` is given among those on objects of that name.
Component* pick_instance(const TypeInfo& type, const std::optional<std::string>& object_name,
                         std::string& error);

// Follows the selector and the first `steps` steps of a path.
std::optional<Place> resolve(const ScriptPath& path, size_t steps, std::string& error);
// A Field holding a reference becomes the Component or Object it points at.
std::optional<Place> follow(const Place& place, std::string& error);

std::optional<Value> read(const Place& place, std::string& error);
bool write(const Place& place, const Value& value, std::string& error);

std::string format_value(const Value& value);
bool is_numeric(const Value& v);
std::optional<double> as_number(const Value& v);
// Equal by value: numbers within `tolerance`; vectors and colours per component, or by distance.
bool values_match(const Value& a, const Value& b, double tolerance, bool by_distance);

}  // namespace citybus::script
