#pragma once
// Lets a platform enum sit in a component's field table as its number, so scripts and the inspector
// can read and write it; a number outside the enum is refused.

#include <variant>

#include "platform/type_info.h"

namespace citybus {

template <class E, int Count>
struct EnumFieldTraits {
    static constexpr FieldKind kind = FieldKind::Int;
    static Value get(const E& v) { return static_cast<int>(v); }
    static bool set(E& v, const Value& x) {
        auto p = std::get_if<int>(&x);
        if (!p || *p < 0 || *p >= Count) return false;
        v = static_cast<E>(*p);
        return true;
    }
};

}  // namespace citybus
