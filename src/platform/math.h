#pragma once
// Vectors, rotations and colours in the game's convention: y is up, +z is forward, +x is right;
// Euler angles are degrees applied as z, then x, then y (so the heading is the angle about y).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace citybus {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color white() { return {1, 1, 1, 1}; }
    static Color rgba255(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
};

inline Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Stored numbers are 32-bit: what lies outside stops at the nearest end instead of wrapping round.
inline int clamp_to_int(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }
inline int add_clamped(int a, int64_t b) {
    b = std::clamp<int64_t>(b, INT64_MIN / 2, INT64_MAX / 2);
    return clamp_to_int(static_cast<int64_t>(a) + b);
}

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

// Rotation from Euler angles in degrees (heading about y, pitch about x, roll about z).
inline Quat euler(float x_deg, float y_deg, float z_deg) {
    Quat qx = glm::angleAxis(glm::radians(x_deg), kRight);
    Quat qy = glm::angleAxis(glm::radians(y_deg), kUp);
    Quat qz = glm::angleAxis(glm::radians(z_deg), kForward);
    return qy * qx * qz;
}
inline Quat euler(const Vec3& deg) { return euler(deg.x, deg.y, deg.z); }

// Euler angles in degrees, each in [0, 360), inverse of euler().
Vec3 euler_angles(const Quat& q);

// Rotation whose forward (+z) points along `forward`, with `up` as close to up as possible.
Quat look_rotation(const Vec3& forward, const Vec3& up = kUp);

inline float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

}  // namespace citybus
