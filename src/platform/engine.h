#pragma once
// The runtime: owns every scene object, runs the frame in its one fixed order, and offers the
// shared services (time, delayed calls, routines, random, log, scenes, look-ups).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/save_store.h"
#include "platform/scene_object.h"
#include "platform/scheduler.h"
#include "platform/time.h"

namespace citybus {

class SceneManager;
class Scene;

// A platform system (physics, animation, navigation, audio) stepped by the engine at a fixed place
// in the frame. Systems read the active flags of their components lazily, at their own step.
class System {
public:
    virtual ~System() = default;
    // After the behaviours' FixedUpdate of each fixed step (physics: simulate and send triggers).
    virtual void fixed_step(float dt) {}
    // After the behaviours' Update of each frame.
    virtual void frame_update(float dt) {}
    // Before an object's components are deleted (drop anything that points at them).
    virtual void on_object_destroyed(SceneObject& object) {}
    // After a scene's objects are gone (drop what belonged to that scene, such as its navigation mesh).
    virtual void on_scene_unloaded(Scene& scene) {}
    // Lower numbers step first.
    virtual int order() const { return 100; }
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    // --- objects ---
    // A new object in the scene being built (during a load) or else the active scene.
    SceneObject& create_object(std::string name, SceneObject* parent = nullptr);
    // A template: never active itself; instantiate() builds copies whose internal references point
    // at their own parts. Its id is its stable identity (pool key).
    SceneObject& create_template(std::string name);
    SceneObject& instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original) {
        return instantiate(original, original.position(), original.rotation());
    }
    // Switched off at once, removed at the end of the frame.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    void dont_destroy_on_load(SceneObject& object);

    // --- look-ups (objects active in the hierarchy, in creation order; templates never) ---
    template <class T>
    T* find() const {
        for (Component* c : components_of(T::static_type()))
            if (c->object().active_in_hierarchy() && !c->destroying()) return static_cast<T*>(c);
        return nullptr;
    }
    template <class T>
    std::vector<T*> find_all(bool include_inactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_of(T::static_type()))
            if (!c->destroying() && in_loaded_scene(c->object()) &&
                (include_inactive || c->object().active_in_hierarchy()))
                out.push_back(static_cast<T*>(c));
        return out;
    }
    // Every component of a type (and its subtypes) in loaded scenes, templates excluded.
    std::vector<Component*> find_all(const TypeInfo& type, bool include_inactive) const;
    const std::vector<Component*>& components_of(const TypeInfo& type) const;
    SceneObject* find_with_tag(std::string_view tag) const;
    std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const;
    SceneObject* find_object(std::string_view name, bool include_inactive = false) const;
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return m_objects; }
    bool in_loaded_scene(const SceneObject& object) const;

    // --- objects moved by code ---
    // Once a system asks for it, every object whose pose game code sets (not the simulation) is listed,
    // each once, until the system takes the list: the physics world follows static colliders moved by
    // code without looking at the ones that never move.
    void track_moved_objects() { m_track_moved = true; }
    bool tracking_moved_objects() const { return m_track_moved; }
    // The objects listed since the last take that still exist, in the order they were first moved.
    void take_moved_objects(std::vector<SceneObject*>& out);

    // --- the frame ---
    // One rendered frame of `unscaled_dt` seconds: fixed steps (FixedUpdate, systems, triggers),
    // Update, systems' frame update, due delayed calls, routines, deferred destroys, scene loads.
    void frame(double unscaled_dt);
    TimeState& time() { return m_time; }
    const TimeState& time() const { return m_time; }
    double now() const { return m_time.in_fixed_step ? m_time.fixed_time : m_time.time; }

    // --- services ---
    Scheduler& scheduler() { return m_scheduler; }
    Log& log() { return m_log; }
    Random& random() { return m_random; }
    // The run's save store (in memory until a front end opens a file).
    SaveStore& save() { return *m_save; }
    void set_save_store(std::unique_ptr<SaveStore> store) { m_save = std::move(store); }
    SceneManager& scenes() { return *m_scenes; }

    // Components reach their systems from their hooks (a collider switched off and on every frame):
    // the look-up is remembered per system type.
    template <class T>
    T& system() {
        if (T* t = find_system<T>()) return *t;
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        add_system(std::move(owned));
        return ref;
    }
    template <class T>
    T* find_system() const {
        const size_t slot = system_slot<T>();
        if (slot < m_system_slots.size() && m_system_slots[slot])
            return static_cast<T*>(m_system_slots[slot]);
        for (auto& s : m_systems)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                if (m_system_slots.size() <= slot) m_system_slots.resize(slot + 1, nullptr);
                m_system_slots[slot] = t;
                return t;
            }
        return nullptr;
    }
    void add_system(std::unique_ptr<System> system);

    // --- routines ---
    void start_routine(Component& owner, Routine routine);
    void stop_routines(Component& owner);
    size_t routine_count() const { return m_routines.size(); }

    // Used by SceneObject and Component.
    void on_attached(Component& c);
    void activate_component(Component& c);
    void deactivate_component(Component& c);
    void run_start(Component& c);
    void note_moved(SceneObject& o) { m_moved.push_back(o.id()); }

    // Scenes (used by SceneManager).
    Scene& create_scene(std::string name);
    Scene* active_scene() const { return m_active_scene; }
    Scene* persistent_scene() const { return m_persistent_scene; }
    void set_active_scene(Scene* scene) { m_active_scene = scene; }
    void set_build_scene(Scene* scene) { m_build_scene = scene; }
    // The scene a running load is building (null outside a builder's step).
    Scene* build_scene() const { return m_build_scene; }
    void put_in_play(Scene& scene);
    void unload_scene(Scene& scene);

private:
    static size_t next_system_slot();
    template <class T>
    static size_t system_slot() {
        static const size_t slot = next_system_slot();
        return slot;
    }

    void run_fixed_step();
    void run_starts();
    void run_routines();
    void flush_destroys();
    void destroy_now(SceneObject& object);
    void remove_component_from_lists(Component& c);
    SceneObject& new_object(std::string name, Scene* scene);
    void register_object(std::unique_ptr<SceneObject> object);

    ObjectTable m_table;
    ObjectTable* m_previous_table = nullptr;
    TimeState m_time;
    Scheduler m_scheduler;
    Log m_log;
    Random m_random;
    std::unique_ptr<SaveStore> m_save;
    std::unique_ptr<SceneManager> m_scenes;
    std::vector<std::unique_ptr<System>> m_systems;
    mutable std::vector<System*> m_system_slots;  // by system_slot<T>(), filled as looked up

    std::vector<std::unique_ptr<Scene>> m_scene_list;
    Scene* m_active_scene = nullptr;
    Scene* m_persistent_scene = nullptr;
    Scene* m_build_scene = nullptr;

    std::vector<std::unique_ptr<SceneObject>> m_objects;
    std::vector<std::vector<Component*>> m_by_type;
    std::vector<Component*> m_fixed_list;
    std::vector<Component*> m_update_list;
    std::vector<Component*> m_start_queue;
    std::vector<ObjectId> m_destroy_objects;
    std::vector<ObjectId> m_destroy_components;
    std::vector<ObjectId> m_moved;
    bool m_track_moved = false;
    bool m_lists_dirty = false;
    double m_accumulator = 0;

    struct RoutineSlot {
        ObjectId owner;
        Routine::Handle handle;
    };
    std::vector<RoutineSlot> m_routines;
    // Routines being resumed right now (one may start another). One stopped from inside, say by
    // switching its own object off, is freed only once it has suspended.
    struct RunningRoutine {
        Routine::Handle handle;
        ObjectId owner;
        bool stopped;
    };
    std::vector<RunningRoutine> m_running;
    bool resume_routine(Routine::Handle h, ObjectId owner);  // false when stopped from inside
    Engine* m_previous = nullptr;
};

inline Engine& engine() { return Engine::current(); }

}  // namespace citybus
