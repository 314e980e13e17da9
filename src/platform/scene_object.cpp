/*
 * Keeps the object tree and answers for poses, active state and components. Poses are stored
 * relative to the parent, and world values are computed by walking up the tree on request. Active
 * state is cached in each object instead and pushed down by refresh_active(), parent first. A pose
 * change stamps only the object that moved, from a clock all objects share, and pose_version()
 * gathers the stamps upwards.
 */
#include "platform/scene_object.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/scene.h"

namespace citybus {

SceneObject::SceneObject(std::string name) : m_name(std::move(name)) {}

SceneObject::~SceneObject() = default;

bool SceneObject::is_template() const {
    const SceneObject* o = this;
    while (o->m_parent) o = o->m_parent;
    return o->m_template;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->m_parent) o = o->m_parent;
    return *o;
}

void SceneObject::set_active(bool on) {
    if (m_active_self == on) return;
    m_active_self = on;
    refresh_active();
}

// An object is active when its own switch is on, its scene is in play, it is not being destroyed
// and its parent is active; a root must not be a template. If the result does not change, the
// children are not visited, as theirs depends on it.
void SceneObject::refresh_active(bool force_off) {
    bool want = !force_off && m_active_self && !destroying() && m_scene && m_scene->in_play() &&
                (m_parent ? m_parent->m_active_in_hierarchy : !m_template);
    if (want == m_active_in_hierarchy) return;
    // Stored before the hooks run, so that a hook that switches this object starts a nested
    // refresh from the new state. The nested call does the rest, and the outer loops stop.
    m_active_in_hierarchy = want;
    Engine& e = engine();
    // Hooks may switch things; re-read sizes and stop as soon as this object's state flips back.
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component& c = *m_components[i];
        if (want)
            e.activate_component(c);
        else
            e.deactivate_component(c);
        if (m_active_in_hierarchy != want) return;
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        m_children[i]->refresh_active(force_off);
        if (m_active_in_hierarchy != want) return;
    }
}

void SceneObject::set_parent(SceneObject* parent, bool keep_world) {
    if (parent == m_parent || parent == this) return;
    // Hanging an object below its own descendant would close a loop, and the walks up m_parent
    // would not end.
    if (parent && parent->is_descendant_of(*this)) return;
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = m_local_scale;
    if (m_parent) {
        auto& sib = m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    m_parent = parent;
    if (parent) {
        parent->m_children.push_back(this);
        if (m_scene != parent->m_scene) {
            // An object follows its new parent's scene.
            std::vector<SceneObject*> stack{this};
            while (!stack.empty()) {
                SceneObject* o = stack.back();
                stack.pop_back();
                o->m_scene = parent->m_scene;
                for (auto* ch : o->m_children) stack.push_back(ch);
            }
        }
    }
    // Both setters convert through the new parent, so m_parent has to be switched by now. Moved
    // from the root to a parent at (10,0,0) without rotation or scaling, an object at (12,0,0)
    // gets the local position (2,0,0).
    if (keep_world) {
        set_position(wp);
        set_rotation(wr);
        m_local_scale = ws;
    }
    bump_pose();
    refresh_active();
}

SceneObject* SceneObject::find_child(std::string_view name) const {
    for (SceneObject* c : m_children)
        if (c->m_name == name && !c->destroying()) return c;
    return nullptr;
}

// "a/b" takes the child a, then its child b. An empty path gives this object, a missing part null.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* o = this;
    while (!path.empty() && o) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        o = o->find_child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(o);
}

bool SceneObject::is_descendant_of(const SceneObject& other) const {
    for (const SceneObject* o = m_parent; o; o = o->m_parent)
        if (o == &other) return true;
    return false;
}

namespace {
uint64_t g_pose_clock = 0;
}

// Stamps only this object; the children see it through pose_version().
void SceneObject::bump_pose() {
    m_pose_stamp = ++g_pose_clock;
    // The flag keeps an object that is already listed from being noted again.
    if (!m_moved_listed && Engine::exists()) {
        Engine& e = engine();
        if (e.tracking_moved_objects()) {
            m_moved_listed = true;
            e.note_moved(*this);
        }
    }
}

// Takes the largest stamp on the way up, so a move of any ancestor changes it: own stamp 5, parent
// 7 and parent's simulation stamp 9 give 9. The object's own m_simulation_stamp is left out, so a
// simulated pose changes the version of its descendants but not its own.
uint32_t SceneObject::pose_version() const {
    uint64_t v = m_pose_stamp;
    for (const SceneObject* p = m_parent; p; p = p->m_parent)
        v = std::max({v, p->m_pose_stamp, p->m_simulation_stamp});
    return static_cast<uint32_t>(v);
}

void SceneObject::set_local_position(const Vec3& p) {
    m_local_position = p;
    bump_pose();
}
void SceneObject::set_local_rotation(const Quat& q) {
    m_local_rotation = glm::normalize(q);
    bump_pose();
}
void SceneObject::set_local_scale(const Vec3& s) {
    m_local_scale = s;
    bump_pose();
}

Vec3 SceneObject::position() const {
    if (!m_parent) return m_local_position;
    return m_parent->transform_point(m_local_position);
}

Quat SceneObject::rotation() const {
    if (!m_parent) return m_local_rotation;
    return m_parent->rotation() * m_local_rotation;
}

void SceneObject::set_position(const Vec3& p) {
    m_local_position = m_parent ? m_parent->inverse_transform_point(p) : p;
    bump_pose();
}

void SceneObject::set_rotation(const Quat& q) {
    m_local_rotation = glm::normalize(m_parent ? glm::inverse(m_parent->rotation()) * q : q);
    bump_pose();
}

void SceneObject::set_pose(const Vec3& p, const Quat& q) {
    set_position(p);
    set_rotation(q);
}

void SceneObject::set_pose_from_simulation(const Vec3& p, const Quat& q) {
    // Converts as the setters do but without bump_pose(), so the object is not noted as moved.
    m_local_position = m_parent ? m_parent->inverse_transform_point(p) : p;
    m_local_rotation = glm::normalize(m_parent ? glm::inverse(m_parent->rotation()) * q : q);
    // Children move with their parent; their versions change so followers notice.
    m_simulation_stamp = ++g_pose_clock;
}

glm::mat4 SceneObject::world_matrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1), m_local_position) * glm::mat4_cast(m_local_rotation) *
                      glm::scale(glm::mat4(1), m_local_scale);
    return m_parent ? m_parent->world_matrix() * local : local;
}

Vec3 SceneObject::transform_point(const Vec3& local) const {
    Vec3 p = m_local_position + m_local_rotation * (m_local_scale * local);
    return m_parent ? m_parent->transform_point(p) : p;
}

// Undoes transform_point() in reverse order, outermost parent first. With position (1,0,0), scale
// 2 and no rotation, local (3,0,0) becomes (7,0,0) and comes back as (7 - 1) / 2 = 3. An axis
// scaled to 0 cannot be undone and gives 0.
Vec3 SceneObject::inverse_transform_point(const Vec3& world) const {
    Vec3 p = m_parent ? m_parent->inverse_transform_point(world) : world;
    Vec3 q = glm::inverse(m_local_rotation) * (p - m_local_position);
    return {m_local_scale.x != 0 ? q.x / m_local_scale.x : 0,
            m_local_scale.y != 0 ? q.y / m_local_scale.y : 0,
            m_local_scale.z != 0 ? q.z / m_local_scale.z : 0};
}

Component* SceneObject::get_component(const TypeInfo& type) const {
    for (auto& c : m_components)
        if (c->type().is_a(type) && !c->destroying()) return c.get();
    return nullptr;
}

Component& SceneObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.m_object = this;
    m_components.push_back(std::move(c));
    Engine& e = engine();
    // The component is in the list with its object set before the engine hears of it. On an
    // inactive object its activation is left to refresh_active().
    e.on_attached(ref);
    if (m_active_in_hierarchy) e.activate_component(ref);
    return ref;
}

}  // namespace citybus
