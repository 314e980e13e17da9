/*
 * Forwards a component's switching, delayed calls and routines to whichever engine is current when
 * the call is made, so an engine must exist by then. Operations are looked up by name in the
 * component's own type: an unknown name is logged by ScheduleCall and merely returns false from
 * call.
 */
#include "platform/component.h"

#include "platform/engine.h"

namespace citybus {

const TypeInfo& Component::static_type() {
    static TypeInfo* info = [] {
        auto* t = new TypeInfo;
        t->name = "Component";
        t->index = TypeRegistry::next_index();
        t->is_abstract = true;
        return t;
    }();
    return *info;
}

// Copies the enabled flag alone. Owner, progress flags and counts keep their defaults, so a clone
// gets its own Awake and Start.
Component::Component(const Component& other) : Object(CopyTag{}), m_enabled(other.m_enabled) {}

Component::~Component() = default;

void Component::set_enabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    // On an inactive object just the flag changes; activate_component reads it later.
    if (!m_object || !m_object->active_in_hierarchy()) return;
    if (on)
        engine().activate_component(*this);
    else
        engine().deactivate_component(*this);
}

void Component::ScheduleCall(std::string_view op, float delay) {
    const OpInfo* info = type().find_op(op);
    if (!info) {
        log_line(std::string("ScheduleCall: ") + type().name + " has no operation " + std::string(op));
        return;
    }
    engine().scheduler().schedule(*this, *info, engine().now() + delay);
}

void Component::CancelCalls(std::string_view op) { engine().scheduler().cancel(*this, op); }
void Component::CancelAllCalls() { engine().scheduler().cancel_all(*this); }
bool Component::IsCallPending(std::string_view op) const { return engine().scheduler().pending(*this, op); }

bool Component::call(std::string_view op) {
    const OpInfo* info = type().find_op(op);
    if (!info) return false;
    info->call(*this);
    return true;
}

void Component::start_routine(Routine routine) { engine().start_routine(*this, std::move(routine)); }
void Component::stop_all_routines() { engine().stop_routines(*this); }

}  // namespace citybus
