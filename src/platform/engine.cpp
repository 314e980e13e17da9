/*
 * Drives components from attachment to deletion through flat lists that the frame walks by index.
 * Instantiating or creating fills the lists, activation runs hooks and queues Start, and
 * destroying marks things at once but deletes them in flush_destroys. Because hooks can create,
 * switch off or destroy anything in the middle of a walk, removal only blanks list entries, queues
 * hold ids where the target may be gone, and the lists are compacted once the walks are over.
 * Routines follow the same pattern with their own slots.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "platform/scene.h"
#include "platform/scene_manager.h"

namespace citybus {

namespace {
Engine* g_engine = nullptr;
}

// Needs a running engine; code that may run without one has to ask exists() first.
Engine& Engine::current() {
    assert(g_engine && "no engine is running");
    return *g_engine;
}
bool Engine::exists() { return g_engine != nullptr; }

// Engines nest: the new one takes over as current together with its object table, and the
// destructor puts the former pair back. Nested engines must therefore be destroyed in reverse
// order of creation.
Engine::Engine() {
    m_previous = g_engine;
    g_engine = this;
    m_previous_table = &ObjectTable::current();
    ObjectTable::set_current(&m_table);
    m_log.set_clock([this] { return now(); });
    m_scenes = std::make_unique<SceneManager>();
    m_save = std::make_unique<SaveStore>();
    m_persistent_scene = &create_scene("DontDestroyOnLoad");
    m_persistent_scene->m_persistent = true;
    m_persistent_scene->m_in_play = true;
    // Until a scene is loaded, objects go into an untitled scene that is in play.
    m_active_scene = &create_scene("");
    m_active_scene->m_in_play = true;
}

// Coroutine frames go first, while components and the table still exist, because destroying a
// frame runs the destructors of its locals. The table is switched back only after the objects and
// scenes are gone.
Engine::~Engine() {
    for (auto& r : m_routines)
        if (r.handle) r.handle.destroy();
    m_routines.clear();
    m_scheduler.clear();
    // Delete children before parents without running hooks: the run is over.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        if (!*it) continue;
        for (auto& c : (*it)->m_components) c->m_live = false;
    }
    m_system_slots.clear();
    m_systems.clear();
    m_objects.clear();
    m_scenes.reset();
    ObjectTable::set_current(m_previous_table);
    g_engine = m_previous;
}

// --- objects ---------------------------------------------------------------------------------------

void Engine::register_object(std::unique_ptr<SceneObject> object) {
    // The index is the object's place in m_objects, which lets destroy_now free the slot without a
    // search. flush_destroys renumbers it after compacting.
    object->m_engine_index = m_objects.size();
    m_objects.push_back(std::move(object));
}

SceneObject& Engine::new_object(std::string name, Scene* scene) {
    auto obj = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = *obj;
    ref.m_scene = scene;
    register_object(std::move(obj));
    return ref;
}

SceneObject& Engine::create_object(std::string name, SceneObject* parent) {
    // A child takes its parent's scene even during a load; only a root falls back to the scene
    // being built and then to the active one.
    Scene* scene = parent ? parent->m_scene : (m_build_scene ? m_build_scene : m_active_scene);
    SceneObject& o = new_object(std::move(name), scene);
    if (parent) {
        o.m_parent = parent;
        parent->m_children.push_back(&o);
    }
    o.refresh_active();
    return o;
}

SceneObject& Engine::create_template(std::string name) {
    SceneObject& t = new_object(std::move(name), m_build_scene ? m_build_scene : m_active_scene);
    t.m_template = true;
    return t;
}

// Works in passes: copy the tree, redirect references, set the scene, register the components,
// place the root, and only then activate. Position and rotation are in world space, while the
// copied local scale is left alone even under a parent.
SceneObject& Engine::instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                 SceneObject* parent) {
    Scene* scene = parent ? parent->m_scene : (m_build_scene ? m_build_scene : m_active_scene);
    std::unordered_map<uint32_t, ObjectId> map;  // original slot index -> copy
    std::vector<Component*> copies;

    // Copy the tree with its components; nothing is in play until the whole copy is wired.
    struct Item {
        const SceneObject* from;
        SceneObject* to_parent;
    };
    std::vector<Item> stack{{&original, nullptr}};
    SceneObject* root = nullptr;
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        SceneObject& o = new_object(it.from->m_name, nullptr);
        o.m_tag = it.from->m_tag;
        o.m_layer = it.from->m_layer;
        o.m_active_self = it.from->m_active_self;
        o.m_local_position = it.from->m_local_position;
        o.m_local_rotation = it.from->m_local_rotation;
        o.m_local_scale = it.from->m_local_scale;
        if (it.to_parent) {
            o.m_parent = it.to_parent;
            it.to_parent->m_children.push_back(&o);
        } else {
            root = &o;
        }
        // Objects and components share this map because their ids come from one table. If a child
        // in slot 12 is copied to slot 40, a field that pointed at 12 will point at 40 after the
        // remap below.
        map[it.from->id().index] = o.id();
        for (auto& c : it.from->m_components) {
            if (c->destroying()) continue;
            std::unique_ptr<Component> copy = c->clone();
            map[c->id().index] = copy->id();
            copy->m_object = &o;
            copies.push_back(copy.get());
            o.m_components.push_back(std::move(copy));
        }
        // Children keep their order: push in reverse.
        for (auto ch = it.from->m_children.rbegin(); ch != it.from->m_children.rend(); ++ch)
            if (!(*ch)->destroying()) stack.push_back({*ch, &o});
    }

    // Redirects only references into the original's own tree. An id with no live target, one that
    // points outside the tree, or one of a part skipped as being destroyed is returned unchanged,
    // so copies go on sharing outside objects with the original.
    auto remap = [&](ObjectId id) -> ObjectId {
        Object* target = m_table.get(id);
        if (!target) return id;
        auto* so = dynamic_cast<SceneObject*>(target);
        auto* comp = so ? nullptr : dynamic_cast<Component*>(target);
        SceneObject* owner = so ? so : (comp ? &comp->object() : nullptr);
        if (!owner || !(owner == &original || owner->is_descendant_of(original))) return id;
        auto f = map.find(id.index);
        return f != map.end() ? f->second : id;
    };
    for (Component* c : copies)
        for (const FieldInfo* f : c->type().all_fields())
            if (f->remap) f->remap(*c, remap);

    // Scene membership for the whole copy.
    std::vector<SceneObject*> all{root};
    // Walks by index because the vector grows while it is read; each object appends its children
    // until none are left.
    for (size_t i = 0; i < all.size(); ++i) {
        all[i]->m_scene = scene;
        for (auto* ch : all[i]->m_children) all.push_back(ch);
    }
    for (Component* c : copies) on_attached(*c);

    root->m_local_position = position;
    root->m_local_rotation = glm::normalize(rotation);
    if (parent) {
        root->m_parent = parent;
        parent->m_children.push_back(root);
        root->m_local_position = parent->inverse_transform_point(position);
        // Cancels the parent's rotation: under a parent turned 90 degrees about y, a requested 90
        // degrees about y becomes no local rotation.
        root->m_local_rotation = glm::normalize(glm::inverse(parent->rotation()) * rotation);
    }
    root->bump_pose();
    // Comes last so that hooks set off by activation find the references, scene, lists and pose of
    // the copy complete.
    root->refresh_active();
    return *root;
}

// Marks the whole subtree before switching it off, so look-ups made from the hooks already skip
// it. Queueing by id allows for a child destroyed before its parent in the same frame: the child
// is removed first and leaves the parent's list.
void Engine::destroy(SceneObject& object) {
    if (object.destroying()) return;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->m_destroying = true;
        for (auto* ch : o->m_children) stack.push_back(ch);
    }
    object.refresh_active(true);
    m_destroy_objects.push_back(object.id());
}

void Engine::destroy(Component& component) {
    if (component.destroying()) return;
    // OnDisable runs now, before the mark is set; OnDestroy waits for flush_destroys.
    if (component.m_live) deactivate_component(component);
    component.m_destroying = true;
    m_destroy_components.push_back(component.id());
}

// Moves the entire tree, starting from the root even when a child is passed. unload_scene selects
// roots by scene, so the tree outlives the scene it came from.
void Engine::dont_destroy_on_load(SceneObject& object) {
    SceneObject& root = object.root();
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->m_scene = m_persistent_scene;
        for (auto* ch : o->m_children) stack.push_back(ch);
    }
}

void Engine::take_moved_objects(std::vector<SceneObject*>& out) {
    out.clear();
    for (ObjectId id : m_moved)
        if (auto* o = static_cast<SceneObject*>(m_table.get(id))) {
            // Clearing the flag lets the object be listed again the next time it moves. Ids whose
            // object has been deleted are dropped here.
            o->m_moved_listed = false;
            out.push_back(o);
        }
    m_moved.clear();
}

// --- components ------------------------------------------------------------------------------------

void Engine::on_attached(Component& c) {
    // Files the component under its own type and each base type, so a look-up by base also finds
    // subtypes. A direct subtype of Component lands in two lists.
    for (const TypeInfo* t = &c.type(); t; t = t->base) {
        if (m_by_type.size() <= t->index) m_by_type.resize(t->index + 1);
        m_by_type[t->index].push_back(&c);
    }
    if (c.type().has_fixed_update) {
        m_fixed_list.push_back(&c);
        c.m_in_fixed_list = true;
    }
    if (c.type().has_update) {
        m_update_list.push_back(&c);
        c.m_in_update_list = true;
    }
}

// Awake runs even for a disabled component, as long as its object is active. Its flag is set
// before the call so that a nested activation can't run it twice, and the object is checked again
// because Awake may have switched it off.
void Engine::activate_component(Component& c) {
    if (c.destroying()) return;
    if (!c.m_awoken) {
        c.m_awoken = true;
        c.Awake();
        if (!c.m_object->active_in_hierarchy()) return;
    }
    if (c.m_enabled && !c.m_live) {
        c.m_live = true;
        c.OnEnable();
        // OnEnable may have disabled the component again, hence the second look at m_live. The
        // queued flag keeps a component toggled several times from entering the queue twice.
        if (!c.m_started && !c.m_start_queued && c.m_live) {
            c.m_start_queued = true;
            m_start_queue.push_back(&c);
        }
    }
}

void Engine::deactivate_component(Component& c) {
    if (c.m_live) {
        c.m_live = false;
        c.OnDisable();
    }
    // Disabling just the component leaves its routines running; they stop when the object itself
    // is no longer active.
    if (c.m_routines > 0 && !c.m_object->active_in_hierarchy()) stop_routines(c);
}

void Engine::run_start(Component& c) {
    if (c.m_started) return;
    c.m_started = true;
    c.Start();
}

void Engine::run_starts() {
    // Starts may enable further components; those join the queue and start in this same pass.
    for (size_t i = 0; i < m_start_queue.size(); ++i) {
        Component* c = m_start_queue[i];
        if (!c) continue;
        // Cleared even when Start is skipped, so a component switched off before its turn can
        // queue again when it is next enabled.
        c->m_start_queued = false;
        if (c->m_live && !c->m_started && !c->destroying()) run_start(*c);
    }
    m_start_queue.clear();
}

// Hands out the engine's own list, which attaching or deleting components changes. A loop whose
// body may do either should use find_all, which returns a copy.
const std::vector<Component*>& Engine::components_of(const TypeInfo& type) const {
    static const std::vector<Component*> empty;
    return type.index < m_by_type.size() ? m_by_type[type.index] : empty;
}

bool Engine::in_loaded_scene(const SceneObject& object) const {
    const Scene* s = object.m_scene;
    return s && s->m_in_play && !object.is_template();
}

std::vector<Component*> Engine::find_all(const TypeInfo& type, bool include_inactive) const {
    std::vector<Component*> out;
    for (Component* c : components_of(type))
        if (!c->destroying() && in_loaded_scene(c->object()) &&
            (include_inactive || c->object().active_in_hierarchy()))
            out.push_back(c);
    return out;
}

SceneObject* Engine::find_with_tag(std::string_view tag) const {
    // A plain scan in creation order: with duplicate tags, the oldest active object wins.
    for (auto& o : m_objects)
        if (o && o->m_active_in_hierarchy && !o->destroying() && o->m_tag == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Engine::find_all_with_tag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : m_objects)
        if (o && o->m_active_in_hierarchy && !o->destroying() && o->m_tag == tag) out.push_back(o.get());
    return out;
}

SceneObject* Engine::find_object(std::string_view name, bool include_inactive) const {
    for (auto& o : m_objects)
        if (o && !o->destroying() && o->m_name == name && in_loaded_scene(*o) &&
            (include_inactive || o->m_active_in_hierarchy))
            return o.get();
    return nullptr;
}

// --- routines --------------------------------------------------------------------------------------

namespace {
// Turns a relative wait into a deadline: 2 seconds armed at time 5 gives 7. Real seconds count on
// the unscaled clock, so they still run out with time_scale at 0.
void arm(RoutineWait& w, const TimeState& t, double now) {
    if (w.kind == RoutineWait::Kind::Seconds) w.until = now + w.seconds;
    if (w.kind == RoutineWait::Kind::RealSeconds) w.until = t.unscaled_time + w.seconds;
}
}  // namespace

void Engine::start_routine(Component& owner, Routine routine) {
    // Takes over the coroutine handle, so each path from here must either store it in a slot or
    // destroy it.
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!owner.object().active_in_hierarchy() || owner.destroying()) {
        h.destroy();
        return;
    }
    // Runs to its first wait at once; it may have switched its own object off on the way.
    if (!resume_routine(h, owner.id()) || h.done() || !owner.object().active_in_hierarchy() ||
        owner.destroying()) {
        h.destroy();
        return;
    }
    arm(h.promise().wait, m_time, now());
    // Counted only once it is parked in a slot; a routine that finishes in its first run never
    // reaches the count.
    ++owner.m_routines;
    m_routines.push_back({owner.id(), h});
}

void Engine::stop_routines(Component& owner) {
    // A routine on the m_running stack has not suspended, and destroying it then would be
    // undefined behaviour. It is only marked, and whoever resumed it frees it. Parked ones are
    // destroyed here, and their emptied slots are swept up by run_routines.
    for (auto& run : m_running)
        if (run.owner == owner.id()) run.stopped = true;
    for (auto& r : m_routines) {
        if (r.owner == owner.id() && r.handle) {
            bool running = std::any_of(m_running.begin(), m_running.end(),
                                       [&](const RunningRoutine& run) { return run.handle == r.handle; });
            if (!running) r.handle.destroy();
            r.handle = {};
        }
    }
    owner.m_routines = 0;
}

bool Engine::resume_routine(Routine::Handle h, ObjectId owner) {
    m_running.push_back({h, owner, false});
    h.resume();
    // Routines started from inside push and pop their own entries, so the last entry is this one
    // again. It is read afresh because the vector may have reallocated.
    bool stopped = m_running.back().stopped;
    m_running.pop_back();
    return !stopped;
}

void Engine::run_routines() {
    // Routines added during the pass have already run to their first wait, so they are left for
    // the next frame.
    size_t count = m_routines.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, since resuming may start another routine and reallocate m_routines; changes are
        // written back by index.
        RoutineSlot slot = m_routines[i];
        if (!slot.handle) continue;
        auto* owner = static_cast<Component*>(m_table.get(slot.owner));
        if (!owner || owner->destroying()) {
            slot.handle.destroy();
            m_routines[i].handle = {};
            continue;
        }
        RoutineWait& w = slot.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::None:
            case RoutineWait::Kind::NextFrame: ready = true; break;
            // The small tolerance absorbs rounding: with a deadline of 1.0, a clock at
            // 0.9999999995 already resumes.
            case RoutineWait::Kind::Seconds: ready = m_time.time + 1e-9 >= w.until; break;
            case RoutineWait::Kind::RealSeconds: ready = m_time.unscaled_time + 1e-9 >= w.until; break;
            case RoutineWait::Kind::Request: ready = !w.request || w.request->done(); break;
        }
        if (!ready) continue;
        if (!resume_routine(slot.handle, slot.owner)) {
            slot.handle.destroy();  // stopped from inside, freed now that it has suspended
            m_routines[i].handle = {};
            continue;
        }
        if (slot.handle.done()) {
            slot.handle.destroy();
            m_routines[i].handle = {};
            // Not done for a stopped routine, because stop_routines has already set the count to
            // 0.
            --owner->m_routines;
        } else {
            arm(slot.handle.promise().wait, m_time, now());
        }
    }
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(), [](const RoutineSlot& r) { return !r.handle; }),
                     m_routines.end());
}

// --- systems ---------------------------------------------------------------------------------------

size_t Engine::next_system_slot() {
    // Shared by all engines: a system type keeps one slot number for the whole process, while the
    // table it indexes belongs to each engine.
    static size_t next = 0;
    return next++;
}

void Engine::add_system(std::unique_ptr<System> system) {
    // A newcomer may be the first of its kind in the order: look up afresh.
    m_system_slots.clear();
    m_systems.push_back(std::move(system));
    // Stable, so systems with equal order step in the sequence they were added.
    std::stable_sort(m_systems.begin(), m_systems.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

// --- the frame -------------------------------------------------------------------------------------
// This is the one place that fixes the order of a frame; everything else trusts it.

void Engine::frame(double unscaled_dt) {
    TimeState& t = m_time;
    // Negative time counts as 0 and a long stall is cut to the maximum: with a maximum of 0.1, a 2
    // second hitch advances even the unscaled clock by just 0.1.
    float dt = static_cast<float>(std::min<double>(std::max(unscaled_dt, 0.0), t.maximum_delta_time));
    t.unscaled_delta_time = dt;
    t.unscaled_time += dt;
    t.delta_time = dt * t.time_scale;
    t.time += t.delta_time;
    t.frame_time = t.time;

    // 1. Fixed steps: as many as the scaled time owes.
    m_accumulator += t.delta_time;
    // Leftover time carries over: with a step of 0.02, 0.015 left and 0.03 added make 0.045, so
    // two steps run and 0.005 remains. The tolerance may leave the remainder slightly negative,
    // which the next frame makes up.
    while (m_accumulator + 1e-7 >= t.fixed_delta_time) {
        m_accumulator -= t.fixed_delta_time;
        run_fixed_step();
    }

    // 2. Update.
    run_starts();
    // The count is taken up front, so components attached during this loop wait for the next
    // frame. Deleted ones turn null instead of shifting the rest.
    for (size_t i = 0, n = m_update_list.size(); i < n; ++i) {
        Component* c = m_update_list[i];
        if (!c || !c->m_live) continue;
        // Catches a component enabled earlier in this same loop, after run_starts had passed.
        // Start may disable it, so m_live is checked again before Update.
        if (!c->m_started) run_start(*c);
        if (c->m_live) c->Update();
    }
    for (auto& s : m_systems) s->frame_update(t.delta_time);

    // 3. Due delayed calls, 4. routines.
    m_scheduler.run_due(t.time);
    run_routines();

    // 5. Deferred destroys, then the scene loader's step.
    flush_destroys();
    m_scenes->tick();
    // Removes what the loader's step destroyed in this frame rather than the next.
    flush_destroys();
    // Values a failing disk kept back are tried again every frame until it takes them.
    if (m_save->unsaved_count()) m_save->write_unsaved();
    ++t.frame_count;
}

void Engine::run_fixed_step() {
    TimeState& t = m_time;
    t.fixed_time += t.fixed_delta_time;
    // While this is set, now() returns fixed_time, so a delay scheduled from FixedUpdate counts
    // from the step and not from the frame.
    t.in_fixed_step = true;
    run_starts();
    for (size_t i = 0, n = m_fixed_list.size(); i < n; ++i) {
        Component* c = m_fixed_list[i];
        if (!c || !c->m_live) continue;
        if (!c->m_started) run_start(*c);
        if (c->m_live) c->FixedUpdate();
    }
    for (auto& s : m_systems) s->fixed_step(t.fixed_delta_time);
    t.in_fixed_step = false;
    ++t.fixed_step_count;
}

// Takes out every raw pointer to the component before it is deleted. Entries in the lists a frame
// may be walking are blanked and compacted later, while the lists by type are erased from
// directly.
void Engine::remove_component_from_lists(Component& c) {
    for (const TypeInfo* t = &c.type(); t; t = t->base) {
        if (t->index >= m_by_type.size()) continue;
        auto& v = m_by_type[t->index];
        auto it = std::find(v.begin(), v.end(), &c);
        if (it != v.end()) v.erase(it);
    }
    if (c.m_in_fixed_list) {
        std::replace(m_fixed_list.begin(), m_fixed_list.end(), &c, static_cast<Component*>(nullptr));
        m_lists_dirty = true;
    }
    if (c.m_in_update_list) {
        std::replace(m_update_list.begin(), m_update_list.end(), &c, static_cast<Component*>(nullptr));
        m_lists_dirty = true;
    }
    std::replace(m_start_queue.begin(), m_start_queue.end(), &c, static_cast<Component*>(nullptr));
    m_scheduler.cancel_all(c);
    if (c.m_routines > 0) stop_routines(c);
}

void Engine::destroy_now(SceneObject& object) {
    // Children first, so a parent's OnDestroy still sees its own components.
    while (!object.m_children.empty()) destroy_now(*object.m_children.back());
    for (auto& c : object.m_components)
        if (c->m_awoken) c->OnDestroy();
    for (auto& s : m_systems) s->on_object_destroyed(object);
    for (auto& c : object.m_components) remove_component_from_lists(*c);
    if (object.m_parent) {
        auto& sib = object.m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), &object), sib.end());
        object.m_parent = nullptr;
    }
    object.m_components.clear();
    // Frees the object, so the reference is dead from here on. The empty slot stays until
    // compaction so that other objects' indices remain right.
    m_objects[object.m_engine_index].reset();
    m_lists_dirty = true;
}

void Engine::flush_destroys() {
    // Repeats because OnDestroy may destroy more; those requests go into the emptied queues and
    // are handled in the next round.
    while (!m_destroy_components.empty() || !m_destroy_objects.empty()) {
        auto comps = std::move(m_destroy_components);
        m_destroy_components.clear();
        for (ObjectId id : comps) {
            auto* c = static_cast<Component*>(m_table.get(id));
            // May already be gone, for instance deleted along with its object in an earlier round.
            if (!c) continue;
            if (c->m_awoken) c->OnDestroy();
            remove_component_from_lists(*c);
            auto& list = c->m_object->m_components;
            auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
        auto objs = std::move(m_destroy_objects);
        m_destroy_objects.clear();
        for (ObjectId id : objs)
            if (auto* o = static_cast<SceneObject*>(m_table.get(id))) destroy_now(*o);
    }
    if (m_lists_dirty) {
        auto compact = [](auto& v) { v.erase(std::remove(v.begin(), v.end(), nullptr), v.end()); };
        compact(m_fixed_list);
        compact(m_update_list);
        compact(m_objects);
        for (size_t i = 0; i < m_objects.size(); ++i) m_objects[i]->m_engine_index = i;
        std::erase_if(m_moved, [this](ObjectId id) { return !m_table.get(id); });
        m_lists_dirty = false;
    }
}

// --- scenes ----------------------------------------------------------------------------------------

Scene& Engine::create_scene(std::string name) {
    // Scenes are held by pointer, so the returned reference stays good as the list grows.
    m_scene_list.push_back(std::make_unique<Scene>(std::move(name)));
    return *m_scene_list.back();
}

void Engine::put_in_play(Scene& scene) {
    scene.m_in_play = true;
    // Roots in creation order; each activates its subtree.
    std::vector<SceneObject*> roots;
    // Roots are collected before activation because hooks may create objects, and growing
    // m_objects would break this loop.
    for (auto& o : m_objects)
        if (o && o->m_scene == &scene && !o->m_parent) roots.push_back(o.get());
    for (SceneObject* r : roots) r->refresh_active();
}

void Engine::unload_scene(Scene& scene) {
    std::vector<SceneObject*> roots;
    for (auto& o : m_objects)
        if (o && o->m_scene == &scene && !o->m_parent && !o->destroying()) roots.push_back(o.get());
    for (SceneObject* r : roots) destroy(*r);  // its templates too
    // Deletes right away instead of at the end of the frame, so systems told of the unload below
    // find the scene's objects gone. Destroys pending in other scenes are carried out too.
    flush_destroys();
    scene.m_in_play = false;
    for (auto& s : m_systems) s->on_scene_unloaded(scene);
}

}  // namespace citybus
