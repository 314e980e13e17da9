#pragma once
// Step-wise routines as C++20 coroutines. A routine runs on its component until its first wait,
// then the engine resumes it on later frames: after the next frame, after N seconds of scaled game
// time, or once a request has finished. It stops when its object is switched off or destroyed.
//
//   Routine UpdateText() { for (;;) { co_await wait_seconds(1); ... } }
//   start_routine(UpdateText());

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace citybus {

// Something a routine can wait for (a download, a video preparation, a scene load).
class Request {
public:
    virtual ~Request() = default;
    virtual bool done() const = 0;
};

// Done once a routine has ended: run to its end, or stopped with its object. A routine waits for
// another that it starts:
//   Routine icon = LoadIcon(url);
//   auto end = icon.ended();
//   start_routine(std::move(icon));
//   co_await wait_for(end);
class RoutineEnd : public Request {
public:
    bool done() const override { return m_done; }

private:
    friend class Routine;
    bool m_done = false;
};

struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds, RealSeconds, Request } kind = Kind::None;
    double until = 0;  // game time (or unscaled time) at which the wait ends
    float seconds = 0;
    std::shared_ptr<Request> request;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::shared_ptr<RoutineEnd> end;
        promise_type() = default;
        promise_type(const promise_type&) = delete;
        ~promise_type() {
            if (end) end->m_done = true;
        }
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    Handle release() { return std::exchange(m_handle, {}); }
    // The routine's end, to wait for (null for an empty routine).
    std::shared_ptr<RoutineEnd> ended() {
        if (!m_handle) return nullptr;
        auto& end = m_handle.promise().end;
        if (!end) end = std::make_shared<RoutineEnd>();
        return end;
    }
    void reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }

private:
    Handle m_handle;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter make_wait(RoutineWait::Kind kind, float s = 0, std::shared_ptr<Request> r = nullptr) {
    RoutineWait w;
    w.kind = kind;
    w.seconds = s;
    w.request = std::move(r);
    return {w};
}
inline detail::WaitAwaiter next_frame() { return make_wait(RoutineWait::Kind::NextFrame); }
inline detail::WaitAwaiter wait_seconds(float s) { return make_wait(RoutineWait::Kind::Seconds, s); }
inline detail::WaitAwaiter wait_real_seconds(float s) { return make_wait(RoutineWait::Kind::RealSeconds, s); }
inline detail::WaitAwaiter wait_for(std::shared_ptr<Request> r) {
    return make_wait(RoutineWait::Kind::Request, 0, std::move(r));
}

}  // namespace citybus
