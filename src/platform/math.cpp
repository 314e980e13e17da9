/*
 * Turns rotations into Euler angles by reading the rotation matrix, and directions into rotations
 * by building a matrix from three perpendicular axes.
 */
#include "platform/math.h"

namespace citybus {

namespace {
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Adding 360 to a tiny negative angle can land on 360 itself, so the top end folds to 0; -90
    // gives 270.
    if (r >= 360.0f - 1e-4f) r = 0;
    return r;
}
}  // namespace

Vec3 euler_angles(const Quat& qin) {
    Quat q = glm::normalize(qin);
    glm::mat3 m = glm::mat3_cast(q);
    // m = Ry * Rx * Rz; m[col][row]. Row 1 of column 2 gives -sin(x).
    float sx = -m[2][1];
    // Rounding may push the sine past 1, where asin gives NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold roll into heading.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat look_rotation(const Vec3& forward_in, const Vec3& up_in) {
    float len = glm::length(forward_in);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forward_in / len;
    Vec3 r = glm::cross(up_in, f);
    // A forward parallel to up has no cross product, so other axes stand in.
    if (glm::length(r) < 1e-6f) r = glm::cross(kForward, f);
    if (glm::length(r) < 1e-6f) r = kRight;
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace citybus
