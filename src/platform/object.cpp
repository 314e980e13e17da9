/*
 * Objects enter the current table on construction and leave it on destruction, so the same table
 * must be current both times.
 */
#include "platform/object.h"

#include <cassert>

namespace citybus {

namespace {
ObjectTable* g_current = nullptr;
ObjectTable& fallback_table() {
    static ObjectTable table;
    return table;
}
}  // namespace

ObjectTable& ObjectTable::current() { return g_current ? *g_current : fallback_table(); }
void ObjectTable::set_current(ObjectTable* table) { g_current = table; }

// Slot 0 stays empty because index 0 means null.
ObjectTable::ObjectTable() { m_slots.resize(1); }

ObjectId ObjectTable::add(Object* object) {
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    m_slots[index].object = object;
    ++m_live;
    return {index, m_slots[index].generation};
}

void ObjectTable::remove(ObjectId id) {
    // A stale id stops here; otherwise its index could be freed twice.
    if (!get(id)) return;
    Slot& s = m_slots[id.index];
    s.object = nullptr;
    // Outdates old handles: after slot 3 moves from generation 1 to 2, {3, 1} reads as null.
    ++s.generation;
    m_free.push_back(id.index);
    --m_live;
}

Object::Object() { m_id = ObjectTable::current().add(this); }
Object::Object(CopyTag) { m_id = ObjectTable::current().add(this); }
Object::~Object() { ObjectTable::current().remove(m_id); }

}  // namespace citybus
