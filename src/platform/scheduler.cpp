#include "platform/scheduler.h"

#include <algorithm>

#include "platform/scene_object.h"

namespace citybus {

void Scheduler::schedule(Component& owner, const OpInfo& op, double due) {
    m_heap.push_back({due, m_seq++, owner.id(), &op, false});
    std::push_heap(m_heap.begin(), m_heap.end(), Later{});
}

void Scheduler::cancel(const Component& owner, std::string_view op) {
    for (auto& e : m_heap)
        if (e.owner == owner.id() && e.op->name == op) e.cancelled = true;
}

void Scheduler::cancel_all(const Component& owner) {
    for (auto& e : m_heap)
        if (e.owner == owner.id()) e.cancelled = true;
}

bool Scheduler::pending(const Component& owner, std::string_view op) const {
    for (const auto& e : m_heap)
        if (!e.cancelled && e.owner == owner.id() && e.op->name == op) return true;
    return false;
}

void Scheduler::run_due(double now) {
    const uint64_t limit = m_seq;  // calls scheduled while running wait for the next frame
    // Small tolerance so a call due "in 1 s" runs on the frame whose clock reads 1 s.
    const double edge = now + 1e-9;
    std::vector<Entry> deferred;
    while (!m_heap.empty() && m_heap.front().due <= edge) {
        std::pop_heap(m_heap.begin(), m_heap.end(), Later{});
        Entry e = m_heap.back();
        m_heap.pop_back();
        if (e.seq >= limit) {
            deferred.push_back(e);
            continue;
        }
        if (e.cancelled) continue;
        auto* c = static_cast<Component*>(ObjectTable::current().get(e.owner));
        if (!c || c->destroying() || c->object().destroying()) continue;
        e.op->call(*c);
    }
    for (auto& e : deferred) {
        m_heap.push_back(e);
        std::push_heap(m_heap.begin(), m_heap.end(), Later{});
    }
}

}  // namespace citybus
