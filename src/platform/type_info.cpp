/*
 * Keeps the list of component types and answers lookups by name. Field and operation lookups
 * search a type's own list before its base's, so a derived entry hides a base entry of the same
 * name.
 */
#include "platform/type_info.h"

#include <algorithm>

namespace citybus {

namespace {
std::vector<TypeInfo*>& registry() {
    // Created on first use, so types can register during static initialisation in any order.
    static std::vector<TypeInfo*> types;
    return types;
}
}  // namespace

const FieldInfo* TypeInfo::find_field(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::find_op(std::string_view op) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& o : t->ops)
            if (o.name == op) return &o;
    return nullptr;
}

// Types are compared by address, and a type counts as its own kind.
bool TypeInfo::is_a(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

std::vector<const FieldInfo*> TypeInfo::all_fields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    // The chain was gathered from derived to base, so it is read backwards.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& f : (*it)->fields) out.push_back(&f);
    return out;
}

void TypeRegistry::add(TypeInfo& info) {
    auto& r = registry();
    // Registering the same table twice has no effect.
    if (std::find(r.begin(), r.end(), &info) == r.end()) r.push_back(&info);
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
    for (TypeInfo* t : registry())
        if (t->name == name) return t;
    return nullptr;
}

const std::vector<TypeInfo*>& TypeRegistry::all() { return registry(); }

uint32_t TypeRegistry::next_index() {
    static uint32_t next = 0;
    return next++;
}

}  // namespace citybus
