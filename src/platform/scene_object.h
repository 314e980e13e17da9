#pragma once
// An object of a scene: name, tag, layer, its own active flag, a parent and children, a local pose
// (the world pose is derived) and its components. It is active in the hierarchy only if it and all its
// parents are on and its scene is in play; templates are never active.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace citybus {

class Scene;

class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    const std::string& name() const { return m_name; }
    void set_name(std::string n) { m_name = std::move(n); }
    const std::string& tag() const { return m_tag; }
    void set_tag(std::string t) { m_tag = std::move(t); }
    int layer() const { return m_layer; }
    void set_layer(int l) { m_layer = l; }

    bool active_self() const { return m_active_self; }
    bool active_in_hierarchy() const { return m_active_in_hierarchy; }
    // Switching off runs OnDisable of every live component here and below; switching on runs Awake
    // (first time) and OnEnable.
    void set_active(bool on);

    SceneObject* parent() const { return m_parent; }
    const std::vector<SceneObject*>& children() const { return m_children; }
    // keep_world: the object keeps its world pose under the new parent.
    void set_parent(SceneObject* parent, bool keep_world = true);
    SceneObject* find_child(std::string_view name) const;
    // Finds a descendant by a path of names, "door/front".
    SceneObject* find(std::string_view path) const;
    bool is_descendant_of(const SceneObject& other) const;
    SceneObject& root();

    Scene* scene() const { return m_scene; }
    bool is_template() const;

    // Pose.
    Vec3 local_position() const { return m_local_position; }
    Quat local_rotation() const { return m_local_rotation; }
    Vec3 local_scale() const { return m_local_scale; }
    void set_local_position(const Vec3& p);
    void set_local_rotation(const Quat& q);
    void set_local_scale(const Vec3& s);
    Vec3 position() const;
    Quat rotation() const;
    void set_position(const Vec3& p);
    void set_rotation(const Quat& q);
    void set_pose(const Vec3& p, const Quat& q);
    Vec3 euler_angles() const { return citybus::euler_angles(rotation()); }
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    glm::mat4 world_matrix() const;
    Vec3 transform_point(const Vec3& local) const;
    Vec3 inverse_transform_point(const Vec3& world) const;
    // Changes whenever code changes the world pose (this object's or a parent's local pose or scale,
    // or its parent), so systems such as physics know when to follow; a parent moved by the
    // simulation changes it too. Read lazily from the parents: a write never walks the children.
    uint32_t pose_version() const;
    // Physics writes simulated poses through this, which does not count as a change by code of this
    // object (its children's versions do change).
    void set_pose_from_simulation(const Vec3& p, const Quat& q);

    // Components.
    template <class T, class... Args>
    T& add_component(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& add_component_copy(std::unique_ptr<Component> c) { return attach(std::move(c)); }
    template <class T>
    T* get_component() const {
        for (auto& c : m_components)
            if (c->type().is_a(T::static_type()) && !c->destroying()) return static_cast<T*>(c.get());
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (c->type().is_a(T::static_type()) && !c->destroying()) out.push_back(static_cast<T*>(c.get()));
        return out;
    }
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (T* t = get_component<T>()) return t;
        for (SceneObject* ch : m_children) {
            if (!include_inactive && !ch->active_in_hierarchy()) continue;
            if (T* t = ch->get_component_in_children<T>(include_inactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void get_components_in_children(std::vector<T*>& out, bool include_inactive = true) const {
        for (T* t : get_components<T>()) out.push_back(t);
        for (SceneObject* ch : m_children)
            if (include_inactive || ch->active_in_hierarchy())
                ch->get_components_in_children(out, include_inactive);
    }
    Component* get_component(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

private:
    friend class Engine;
    friend class Scene;
    Component& attach(std::unique_ptr<Component> c);
    void refresh_active(bool force_off = false);
    void bump_pose();

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_active_self = true;
    bool m_active_in_hierarchy = false;
    bool m_template = false;  // on a template's root
    SceneObject* m_parent = nullptr;
    std::vector<SceneObject*> m_children;
    Scene* m_scene = nullptr;
    Vec3 m_local_position{0};
    Quat m_local_rotation{1, 0, 0, 0};
    Vec3 m_local_scale{1};
    // Stamps from one run-wide clock: the last write by code to this object's own pose, and the last
    // write by the simulation (which only its children see as a change).
    uint64_t m_pose_stamp = 0;
    uint64_t m_simulation_stamp = 0;
    bool m_moved_listed = false;  // in the engine's list of objects moved by code
    std::vector<std::unique_ptr<Component>> m_components;
    size_t m_engine_index = 0;
};

template <class T>
T* Component::get_component() const {
    return m_object ? m_object->get_component<T>() : nullptr;
}

template <class T>
bool FieldTraits<Ref<T>>::set(Ref<T>& v, const Value& x) {
    auto p = std::get_if<RefValue>(&x);
    if (!p) return false;
    Object* o = ObjectTable::current().get(p->id);
    if (!o) {
        v.reset();
        return true;
    }
    if constexpr (std::is_same_v<T, SceneObject>) {
        auto* so = dynamic_cast<SceneObject*>(o);
        if (!so) return false;
        v = Ref<T>(so);
    } else {
        auto* c = dynamic_cast<Component*>(o);
        if (!c || !c->type().is_a(T::static_type())) return false;
        v = Ref<T>(static_cast<T*>(c));
    }
    return true;
}

}  // namespace citybus
