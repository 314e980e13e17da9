#pragma once
// Scenes by name. A builder constructs a scene's objects step by step (a coroutine that yields the
// fraction built so far), so a load is spread over frames and the loading bar moves. A load reports
// progress 0 to 0.9 while building and 1 once the scene is active; activating it replaces the
// active scene, keeping the objects marked to survive loads.

#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/routine.h"

namespace citybus {

class Scene;

class BuildSteps {
public:
    struct promise_type {
        float progress = 0;
        BuildSteps get_return_object() {
            return BuildSteps(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(float p) noexcept {
            progress = p;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;
    BuildSteps() = default;
    explicit BuildSteps(Handle h) : m_handle(h) {}
    BuildSteps(BuildSteps&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    BuildSteps& operator=(BuildSteps&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~BuildSteps() {
        if (m_handle) m_handle.destroy();
    }
    // Runs one step; false once the builder has finished.
    bool step() {
        if (!m_handle || m_handle.done()) return false;
        m_handle.resume();
        return !m_handle.done();
    }
    float progress() const { return m_handle ? m_handle.promise().progress : 1.0f; }

private:
    Handle m_handle;
};

class SceneLoad : public Request {
public:
    explicit SceneLoad(std::string name) : m_name(std::move(name)) {}
    const std::string& scene_name() const { return m_name; }
    float progress() const { return m_progress; }
    bool done() const override { return m_done; }

private:
    friend class SceneManager;
    std::string m_name;
    float m_progress = 0;
    bool m_done = false;
};

using SceneBuilder = std::function<BuildSteps()>;

class SceneManager {
public:
    void register_scene(const std::string& name, SceneBuilder builder);
    bool has_scene(const std::string& name) const { return m_builders.count(name) != 0; }
    // Starts a background load; null (and a log line) for a name no builder knows.
    std::shared_ptr<SceneLoad> load_async(const std::string& name);
    // Builds and activates at once (tests, and the headless runner's --scene).
    bool load_now(const std::string& name);
    // Advances the running load by one step (once per frame).
    void tick();
    bool loading() const { return !m_queue.empty(); }
    std::string active_scene_name() const;

private:
    struct Pending {
        std::shared_ptr<SceneLoad> load;
        BuildSteps steps;
        Scene* scene = nullptr;
        bool started = false;
        bool built = false;
    };
    void activate(Pending& p);
    std::map<std::string, SceneBuilder> m_builders;
    std::vector<Pending> m_queue;
};

}  // namespace citybus
