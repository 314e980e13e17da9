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
    size_t size() const { return m_heap.size(); }
    void clear() { m_heap.clear(); }

private:
    struct Entry {
        double due;
        uint64_t seq;
        ObjectId owner;
        const OpInfo* op;
        bool cancelled;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    std::vector<Entry> m_heap;
    uint64_t m_seq = 0;
};

}  // namespace citybus
