#pragma once
// A component is one small behaviour hung on a scene object. The engine calls its hooks:
// Awake once when its object is first active, OnEnable/OnDisable whenever it becomes live or stops
// being live (object active in the hierarchy and component enabled), Start once before its first
// Update or FixedUpdate, Update every rendered frame, FixedUpdate every fixed step, OnDestroy when it
// goes, and the trigger hooks for its object's trigger volumes.

#include <memory>
#include <string_view>

#include "platform/object.h"
#include "platform/routine.h"
#include "platform/type_info.h"

namespace citybus {

class SceneObject;
class Collider;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject& object() const { return *m_object; }
    bool enabled() const { return m_enabled; }
    void set_enabled(bool on);
    // Live: enabled and its object active in the hierarchy; only live components get frame, step and
    // trigger calls.
    bool live() const { return m_live; }

    virtual const TypeInfo& type() const = 0;
    virtual std::unique_ptr<Component> clone() const = 0;
    static const TypeInfo& static_type();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}

    // Runs the named operation of this component after `delay` seconds of scaled game time.
    void ScheduleCall(std::string_view op, float delay);
    // Drops the pending calls of one name, or every pending call of this component.
    void CancelCalls(std::string_view op);
    void CancelAllCalls();
    bool IsCallPending(std::string_view op) const;
    // Runs a named operation now (as a button would).
    bool call(std::string_view op);

    void start_routine(Routine routine);
    void stop_all_routines();

    template <class T>
    T* get_component() const;

private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* m_object = nullptr;
    bool m_enabled = true;
    bool m_live = false;
    bool m_awoken = false;
    bool m_started = false;
    bool m_start_queued = false;
    bool m_in_fixed_list = false;
    bool m_in_update_list = false;
    int m_pending_calls = 0;
    int m_routines = 0;
};

// Base of every concrete component: names its type and gives it a copy for templates.
//   class MissionSystem : public Behaviour<MissionSystem> {
//       static void describe(Describe<MissionSystem>& d);  // fields and operations
//   };
template <class T, class Base = Component>
class Behaviour : public Base {
public:
    using Base::Base;
    static const TypeInfo& static_type();
    const TypeInfo& type() const override { return static_type(); }
    std::unique_ptr<Component> clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

template <class T, class Base>
const TypeInfo& Behaviour<T, Base>::static_type() {
    static TypeInfo* info = [] {
        auto* t = new TypeInfo;
        t->index = TypeRegistry::next_index();
        t->base = &Base::static_type();
        Describe<T> d(*t);
        T::describe(d);
        t->has_update = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        t->has_fixed_update = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
        t->has_trigger = !std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)> ||
                         !std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)> ||
                         !std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>;
        return t;
    }();
    return *info;
}

// Gives an abstract platform base (Collider, UiElement, ...) its own entry in the table.
template <class T, class Base = Component>
class AbstractBehaviour : public Base {
public:
    using Base::Base;
    static const TypeInfo& static_type() {
        static TypeInfo* info = [] {
            auto* t = new TypeInfo;
            t->index = TypeRegistry::next_index();
            t->base = &Base::static_type();
            t->is_abstract = true;
            Describe<T> d(*t);
            T::describe(d);
            return t;
        }();
        return *info;
    }
};

namespace detail {
struct TypeRegistrar {
    explicit TypeRegistrar(const TypeInfo& t) { TypeRegistry::add(const_cast<TypeInfo&>(t)); }
};
}  // namespace detail

// Put once in the component's .cpp so scripts and the inspector can name the type.
#define CITYBUS_COMPONENT(T)                                                                 \
    static ::citybus::detail::TypeRegistrar citybus_registrar_##T([]() -> const auto& {     \
        auto& t = const_cast<::citybus::TypeInfo&>(T::static_type());                       \
        t.name = #T;                                                                         \
        return t;                                                                            \
    }())

}  // namespace citybus
