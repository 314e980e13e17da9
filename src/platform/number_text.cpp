/*
 * Handles NaN, infinities and negative zero itself, then lets std::to_chars format the rest.
 */
#include "platform/number_text.h"

#include <charconv>
#include <cmath>

namespace citybus {

std::string number_text(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) value = 0;  // no "-0"
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminator; r.ptr marks the end.
    return std::string(buf, r.ptr);
}

}  // namespace citybus
