/*
 * Queues operations on components and runs the due ones when run_due is called. Each call sits in
 * a slab slot, while a small key with its due time and sequence number waits in a heap or in a
 * sorted run. Cancelling only blanks the slot: the key stays queued until its time comes, and
 * popping it is what frees the slot for reuse.
 */
#include "platform/scheduler.h"

#include <algorithm>

#include "platform/scene_object.h"

namespace citybus {

void Scheduler::schedule(Component& owner, const OpInfo& op, double due) {
    uint32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
        m_calls[slot] = {owner.id(), &op};
    } else {
        slot = static_cast<uint32_t>(m_calls.size());
        m_calls.push_back({owner.id(), &op});
    }
    m_recent.push_back({due, m_seq++, slot});
    std::push_heap(m_recent.begin(), m_recent.end(), Later{});
}

void Scheduler::cancel(const Component& owner, std::string_view op) {
    for (auto& c : m_calls)
        if (c.op && c.owner == owner.id() && c.op->name == op) c.op = nullptr;
}

void Scheduler::cancel_all(const Component& owner) {
    for (auto& c : m_calls)
        if (c.op && c.owner == owner.id()) c.op = nullptr;
}

bool Scheduler::pending(const Component& owner, std::string_view op) const {
    for (const auto& c : m_calls)
        if (c.op && c.owner == owner.id() && c.op->name == op) return true;
    return false;
}

void Scheduler::merge_recent() {
    // Later puts the latest key first, so the next one due ends at the back, where pop_back takes
    // it.
    std::sort(m_recent.begin(), m_recent.end(), Later{});
    if (m_sorted.empty()) {
        m_sorted.swap(m_recent);
    } else {
        m_merged.resize(m_sorted.size() + m_recent.size());
        std::merge(m_sorted.begin(), m_sorted.end(), m_recent.begin(), m_recent.end(), m_merged.begin(),
                   Later{});
        m_sorted.swap(m_merged);
    }
    m_recent.clear();
}

void Scheduler::run_due(double now) {
    const uint32_t limit = m_seq;  // calls scheduled while running wait for the next frame
    // Small tolerance so a call due "in 1 s" runs on the frame whose clock reads 1 s.
    const double edge = now + 1e-9;
    // With 800 sorted keys, 100 new ones trigger the merge, while 99 stay in the heap.
    if (!m_recent.empty() && m_recent.size() * 8 >= m_sorted.size()) merge_recent();
    std::vector<Key> deferred;
    for (;;) {
        bool from_recent =
            !m_recent.empty() && (m_sorted.empty() || Later{}(m_sorted.back(), m_recent.front()));
        if (!from_recent && m_sorted.empty()) break;
        Key k = from_recent ? m_recent.front() : m_sorted.back();
        if (k.due > edge) break;
        if (from_recent) {
            std::pop_heap(m_recent.begin(), m_recent.end(), Later{});
            m_recent.pop_back();
        } else {
            m_sorted.pop_back();
        }
        // The slot is left untouched, so a deferred call stays pending and can still be cancelled.
        // Without this, an operation that reschedules itself with no delay would keep the loop
        // going forever.
        if (static_cast<int32_t>(k.seq - limit) >= 0) {
            deferred.push_back(k);
            continue;
        }
        // Copied out and freed before the call, because the operation may schedule more calls,
        // which can reuse this slot or make m_calls reallocate.
        Call call = m_calls[k.slot];
        m_calls[k.slot].op = nullptr;
        m_free.push_back(k.slot);
        if (!call.op) continue;
        auto* c = static_cast<Component*>(ObjectTable::current().get(call.owner));
        if (!c || c->destroying() || c->object().destroying()) continue;
        call.op->call(*c);
    }
    for (auto& k : deferred) {
        m_recent.push_back(k);
        std::push_heap(m_recent.begin(), m_recent.end(), Later{});
    }
}

}  // namespace citybus
