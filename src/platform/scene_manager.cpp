/*
 * Runs queued scene loads one at a time, one step per tick(). The entry at the front is started,
 * stepped until its builder finishes, and activated on the following tick; only then does the next
 * one begin. The SceneLoad given to the caller is shared with the queue and carries the progress
 * out.
 */
#include "platform/scene_manager.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace citybus {

void SceneManager::register_scene(const std::string& name, SceneBuilder builder) {
    m_builders[name] = std::move(builder);
}

std::shared_ptr<SceneLoad> SceneManager::load_async(const std::string& name) {
    auto it = m_builders.find(name);
    if (it == m_builders.end()) {
        log_line("Scene '" + name + "' couldn't be loaded: no scene of that name");
        return nullptr;
    }
    Pending p;
    p.load = std::make_shared<SceneLoad>(name);
    m_queue.push_back(std::move(p));
    return m_queue.back().load;
}

bool SceneManager::load_now(const std::string& name) {
    // Loads queued earlier are finished and activated first, since tick() works on the front
    // entry.
    auto load = load_async(name);
    if (!load) return false;
    while (!load->done()) tick();
    return true;
}

void SceneManager::tick() {
    if (m_queue.empty()) return;
    Engine& e = engine();
    Pending& p = m_queue.front();
    if (!p.started) {
        p.started = true;
        p.scene = &e.create_scene(p.load->scene_name());
        p.steps = m_builders[p.load->scene_name()]();
    }
    if (!p.built) {
        e.set_build_scene(p.scene);
        bool more = p.steps.step();
        e.set_build_scene(nullptr);
        // A yielded fraction is held to 0..1 and then scaled: 0.5 shows as 0.45, and 2 as 0.9.
        p.load->m_progress = 0.9f * std::min(1.0f, std::max(0.0f, more ? p.steps.progress() : 1.0f));
        if (!more) {
            p.built = true;
            p.load->m_progress = 0.9f;
        }
        return;  // activation waits for the next frame, so 0.9 is seen once
    }
    activate(p);
    m_queue.erase(m_queue.begin());
}

void SceneManager::activate(Pending& p) {
    Engine& e = engine();
    if (Scene* old = e.active_scene()) e.unload_scene(*old);
    e.set_active_scene(p.scene);
    e.put_in_play(*p.scene);
    p.load->m_progress = 1.0f;
    // Set last, once the scene is in play; this ends the loop in load_now().
    p.load->m_done = true;
}

std::string SceneManager::active_scene_name() const {
    Scene* s = engine().active_scene();
    return s ? s->name() : std::string();
}

}  // namespace citybus
