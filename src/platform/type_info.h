/*
 * Describes component types at run time, so that code can read, write and call members by name. A
 * Describe builder turns member pointers into type-erased closures stored in a TypeInfo, and
 * FieldTraits converts between each member's C++ type and the common Value variant. A setter
 * reports a value of the wrong kind by returning false and leaves the member as it was. The
 * closures cast the component to the described class without a check, so they may be used only on
 * components of that type or one derived from it.
 */
#pragma once
// The table of component types: for each type its public fields (bool, int, float, string, colour,
// vector, references and arrays of them) and its named operations. Buttons, delayed calls, the
// headless script and the debug inspector all go through this table.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace citybus {

class Component;
class SceneObject;
struct TypeInfo;

// Carries a reference as a bare id, so a Value can hold one without knowing the target's C++ type
// or keeping the target alive.
struct RefValue {
    ObjectId id;
    bool operator==(const RefValue&) const = default;
};

using Value = std::variant<std::monostate, bool, int, float, std::string, Vec3, Color, RefValue>;

enum class FieldKind { Bool, Int, Float, String, Vec3, Color, ObjectRef, ComponentRef };

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Bool;
    bool is_array = false;
    bool is_private = false;
    // For ComponentRef: the referenced component type (resolved lazily: types refer to each other).
    const TypeInfo* (*ref_type)() = nullptr;
    // Scalars use index 0; arrays use the element index.
    std::function<Value(const Component&, size_t)> get;
    // Returns false when the value's kind doesn't fit or the array index is out of range. Setting
    // never grows an array.
    std::function<bool(Component&, size_t, const Value&)> set;
    std::function<size_t(const Component&)> size;  // 1 for scalars
    // Reference fields expose their ids so template copies can remap them to their own parts.
    std::function<void(Component&, const std::function<ObjectId(ObjectId)>&)> remap;
};

struct OpInfo {
    std::string name;
    std::function<void(Component&)> call;
};

// find_field and find_op return pointers into these vectors, and the scheduler keeps such an
// OpInfo pointer until its call is due. The tables must therefore be complete before lookups
// begin, as a later push_back could move the entries.
struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;  // declared order
    std::vector<OpInfo> ops;
    bool has_update = false;
    bool has_fixed_update = false;
    bool has_trigger = false;
    bool is_abstract = false;
    uint32_t index = 0;  // dense number, for per-type lists

    const FieldInfo* find_field(std::string_view field) const;
    const OpInfo* find_op(std::string_view op) const;
    bool is_a(const TypeInfo& other) const;
    // Every field of this type and its bases, bases first.
    std::vector<const FieldInfo*> all_fields() const;
};

class TypeRegistry {
public:
    static void add(TypeInfo& info);
    static const TypeInfo* find(std::string_view name);
    static const std::vector<TypeInfo*>& all();
    static uint32_t next_index();
};

// --- value traits -------------------------------------------------------------------------------

template <class T>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static Value get(const bool& v) { return v; }
    static bool set(bool& v, const Value& x) {
        if (auto p = std::get_if<bool>(&x)) return v = *p, true;
        return false;
    }
};
template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static Value get(const int& v) { return v; }
    // A float is accepted and truncated towards zero, so 2.9 becomes 2 and -2.9 becomes -2.
    static bool set(int& v, const Value& x) {
        if (auto p = std::get_if<int>(&x)) return v = *p, true;
        if (auto f = std::get_if<float>(&x)) return v = static_cast<int>(*f), true;
        return false;
    }
};
template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static Value get(const float& v) { return v; }
    // An int is accepted too, so a whole number such as 3 can be written to a float field.
    static bool set(float& v, const Value& x) {
        if (auto p = std::get_if<float>(&x)) return v = *p, true;
        if (auto i = std::get_if<int>(&x)) return v = static_cast<float>(*i), true;
        return false;
    }
};
template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static Value get(const std::string& v) { return v; }
    static bool set(std::string& v, const Value& x) {
        if (auto p = std::get_if<std::string>(&x)) return v = *p, true;
        return false;
    }
};
template <>
struct FieldTraits<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
    static Value get(const Vec3& v) { return v; }
    static bool set(Vec3& v, const Value& x) {
        if (auto p = std::get_if<Vec3>(&x)) return v = *p, true;
        return false;
    }
};
template <>
struct FieldTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static Value get(const Color& v) { return v; }
    static bool set(Color& v, const Value& x) {
        if (auto p = std::get_if<Color>(&x)) return v = *p, true;
        return false;
    }
};

// Wraps static_type() in a plain function whose address can be stored in FieldInfo::ref_type. It
// needs T to be complete only where get() is instantiated.
template <class T>
struct StaticTypeOf {
    static const TypeInfo* get() { return &T::static_type(); }
};

template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr FieldKind kind =
        std::is_same_v<T, SceneObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
    static Value get(const Ref<T>& v) { return RefValue{v.id()}; }
    // An id that no longer resolves clears the reference and still counts as success. A live
    // object of the wrong type is refused, and the reference keeps its old target.
    static bool set(Ref<T>& v, const Value& x);  // defined in scene_object.h (needs the type check)
    // Rebuilds the reference from whatever id the callback returns, so the callback must return
    // ids it doesn't map unchanged if they are to be kept.
    static void remap(Ref<T>& v, const std::function<ObjectId(ObjectId)>& f) { v = Ref<T>::from_id(f(v.id())); }
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using element = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using target = T;
};

// Builds a type's table; a component's static describe() fills it.
template <class C>
class Describe {
public:
    explicit Describe(TypeInfo& info) : m_info(info) {}

    // Appends one entry and returns the builder, so calls can be chained; the order of the calls
    // is the declared order of the fields. Whether the member is a vector is settled at compile
    // time. A vector gets accessors that check the index, while a scalar's accessors ignore it and
    // report a size of 1.
    template <class M>
    Describe& field(const char* name, M C::*member, bool is_private = false) {
        FieldInfo f;
        f.name = name;
        f.is_private = is_private;
        if constexpr (IsVector<M>::value) {
            using E = typename IsVector<M>::element;
            f.kind = FieldTraits<E>::kind;
            f.is_array = true;
            set_ref_type<E>(f);
            f.get = [member](const Component& c, size_t i) -> Value {
                const auto& vec = static_cast<const C&>(c).*member;
                // An index past the end reads as an empty Value, which every FieldTraits setter
                // refuses.
                if (i >= vec.size()) return std::monostate{};
                return FieldTraits<E>::get(vec[i]);
            };
            f.set = [member](Component& c, size_t i, const Value& v) {
                auto& vec = static_cast<C&>(c).*member;
                if (i >= vec.size()) return false;
                // std::vector<bool> packs its elements and hands out a proxy, which can't bind to
                // bool&. The element goes through a local copy and is written back only if the
                // conversion succeeded.
                if constexpr (std::is_same_v<E, bool>) {
                    bool b = vec[i];
                    if (!FieldTraits<bool>::set(b, v)) return false;
                    vec[i] = b;
                    return true;
                } else {
                    return FieldTraits<E>::set(vec[i], v);
                }
            };
            f.size = [member](const Component& c) { return (static_cast<const C&>(c).*member).size(); };
            // Only reference fields get a remap closure. For other kinds it stays empty, and
            // calling it would throw, so callers must test it first.
            if constexpr (IsRef<E>::value) {
                f.remap = [member](Component& c, const std::function<ObjectId(ObjectId)>& fn) {
                    for (auto& r : static_cast<C&>(c).*member) FieldTraits<E>::remap(r, fn);
                };
            }
        } else {
            f.kind = FieldTraits<M>::kind;
            set_ref_type<M>(f);
            f.get = [member](const Component& c, size_t) -> Value {
                return FieldTraits<M>::get(static_cast<const C&>(c).*member);
            };
            f.set = [member](Component& c, size_t, const Value& v) {
                return FieldTraits<M>::set(static_cast<C&>(c).*member, v);
            };
            f.size = [](const Component&) -> size_t { return 1; };
            if constexpr (IsRef<M>::value) {
                f.remap = [member](Component& c, const std::function<ObjectId(ObjectId)>& fn) {
                    FieldTraits<M>::remap(static_cast<C&>(c).*member, fn);
                };
            }
        }
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    // Registers the field with is_private set; it is otherwise read, written and remapped like a
    // public one.
    Describe& hidden(const char* name, auto C::*member) { return field(name, member, true); }

    // Wraps a member function that takes no arguments and returns void, so it can be called
    // through a Component reference.
    Describe& op(const char* name, void (C::*fn)()) {
        m_info.ops.push_back({name, [fn](Component& c) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }

private:
    template <class E>
    static void set_ref_type(FieldInfo& f) {
        if constexpr (IsRef<E>::value) {
            using T = typename IsRef<E>::target;
            // Stores the function's address without calling it. Two types that refer to each other
            // can thus be described without each needing the other's table first. References to a
            // SceneObject have no component type, so ref_type stays null.
            if constexpr (!std::is_same_v<T, SceneObject>) f.ref_type = &StaticTypeOf<T>::get;
        }
    }
    TypeInfo& m_info;
};

}  // namespace citybus
