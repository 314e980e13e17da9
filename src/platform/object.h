#pragma once
// Every scene object and component lives in one table of slots. A Ref<T> is a slot index plus the
// slot's generation, so a handle kept across frames reads as null once its target is destroyed,
// even after the slot has been reused.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace citybus {

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return m_id; }
    // Set once the object is queued for destruction; it is still reachable until the flush.
    bool destroying() const { return m_destroying; }

protected:
    // Used by component copies (templates): the copy gets its own slot.
    struct CopyTag {};
    explicit Object(CopyTag);

private:
    friend class Engine;
    ObjectId m_id;
    bool m_destroying = false;
};

class ObjectTable {
public:
    ObjectTable();
    ObjectId add(Object* object);
    void remove(ObjectId id);
    Object* get(ObjectId id) const {
        if (id.index == 0 || id.index >= m_slots.size()) return nullptr;
        const Slot& s = m_slots[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    size_t live_count() const { return m_live; }

    static ObjectTable& current();
    static void set_current(ObjectTable* table);

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_free;
    size_t m_live = 0;
};

// Weak handle to a scene object or component.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_id(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
    Ref(T& object) : Ref(&object) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : m_id(other.id()) {}

    static Ref from_id(ObjectId id) {
        Ref r;
        r.m_id = id;
        return r;
    }

    T* get() const { return static_cast<T*>(ObjectTable::current().get(m_id)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    ObjectId id() const { return m_id; }
    void reset() { m_id = {}; }

private:
    ObjectId m_id;
};

}  // namespace citybus
