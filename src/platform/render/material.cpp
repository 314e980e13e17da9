/*
 * Keeps named materials in one process-wide map and stores each material's float properties in a
 * map of its own. Callers that ask for the same name share one object, so a change made through
 * one pointer is seen through the others.
 */
#include "platform/render/material.h"

#include "platform/log.h"

namespace citybus {

namespace {
std::map<std::string, std::shared_ptr<Material>, std::less<>>& materials() {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> m;
    return m;
}
}  // namespace

// Looks the property up by view first, which `std::less<>` permits, so a key string is built only
// when the property is new.
void Material::set_float(std::string_view property, float value) {
    auto it = m_floats.find(property);
    if (it != m_floats.end())
        it->second = value;
    else
        m_floats.emplace(std::string(property), value);
}

float Material::get_float(std::string_view property, float fallback) const {
    auto it = m_floats.find(property);
    return it == m_floats.end() ? fallback : it->second;
}

bool Material::has_float(std::string_view property) const {
    return m_floats.find(property) != m_floats.end();
}

std::shared_ptr<Material> Material::get(std::string_view name) {
    if (name.empty()) {
        log_line("Material: a material needs a name");
        return nullptr;
    }
    auto& m = materials();
    auto it = m.find(name);
    if (it != m.end()) return it->second;
    auto made = std::make_shared<Material>(std::string(name));
    m.emplace(std::string(name), made);
    return made;
}

std::shared_ptr<Material> Material::find(std::string_view name) {
    auto& m = materials();
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

// Drops only the map's references. A caller still holding a pointer keeps its old material, and a
// later get() of that name makes a separate one.
void Material::remove_all() { materials().clear(); }

}  // namespace citybus
