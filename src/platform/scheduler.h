#pragma once
// Delayed calls by operation name (ScheduleCall). A call runs once its due time in scaled game time
// has come, in the order of due time and then of scheduling. Scheduling a pending name adds another
// call. Calls survive their object being switched off and are dropped when their component goes.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace citybus {

class Component;
struct OpInfo;

class Scheduler {
public:
    void schedule(Component& owner, const OpInfo& op, double due);
    void cancel(const Component& owner, std::string_view op);
    void cancel_all(const Component& owner);
    bool pending(const Component& owner, std::string_view op) const;
    // Runs every call due at or before `now` that was pending when the run began.
    void run_due(double now);
    size_t size() const { return m_sorted.size() + m_recent.size(); }
    void clear() {
        m_sorted.clear();
        m_recent.clear();
        m_calls.clear();
        m_free.clear();
    }

private:
    // Calls wait as small keys beside a slab of the calls themselves. Most of them sit in one run
    // sorted latest-first (the next due at the back, popped for free); new ones gather in a small
    // heap and join the run once they are a fair share of it. A burst of thousands of calls thus
    // costs one sort, not a heap walk each. Sequence numbers compare by difference, so their
    // wrap-around is harmless.
    struct Key {
        double due;
        uint32_t seq;
        uint32_t slot;
    };
    struct Later {
        bool operator()(const Key& a, const Key& b) const {
            return a.due != b.due ? a.due > b.due : static_cast<int32_t>(a.seq - b.seq) > 0;
        }
    };
    struct Call {
        ObjectId owner;
        const OpInfo* op;  // null once cancelled
    };
    void merge_recent();

    std::vector<Key> m_sorted;
    std::vector<Key> m_recent;
    std::vector<Key> m_merged;
    std::vector<Call> m_calls;
    std::vector<uint32_t> m_free;
    uint32_t m_seq = 0;
};

}  // namespace citybus
