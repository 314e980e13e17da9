/*
 * Converts between world space and screen pixels and builds the matrices for drawing. Both
 * directions go through viewport coordinates of -1 to 1, scaled by pixel_rect(), aspect() and
 * either the field of view or the orthographic size. The static functions pick cameras from the
 * engine's component list, skipping those that are not live.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/screen.h"

namespace citybus {

CITYBUS_COMPONENT(Camera);

void Camera::describe(Describe<Camera>& d) {
    d.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("cullingMask", &Camera::cullingMask)
        .field("depth", &Camera::depth)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("clearFlags", &Camera::clearFlags)
        .field("clearColor", &Camera::clearColor)
        .field("maxLinePixels", &Camera::maxLinePixels);
}

ViewportRect Camera::pixel_rect() const {
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    return {viewport.x * w, viewport.y * h, viewport.width * w, viewport.height * h};
}

float Camera::aspect() const {
    ViewportRect r = pixel_rect();
    // An empty viewport counts as square, which keeps the divisions by aspect() away from zero.
    return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

bool Camera::draws_layer(int layer) const {
    if (layer < 0 || layer > 31) return false;
    // The cast turns a mask of -1 into 32 set bits, so every layer from 0 to 31 passes.
    return (static_cast<unsigned>(cullingMask) >> layer) & 1u;
}

float Camera::tan_half_fov() const {
    // The tangent grows without bound towards 180 degrees and is zero at 0, where later divisions
    // by it would fail.
    float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    return std::tan(glm::radians(fov) * 0.5f);
}

Vec3 Camera::world_to_screen_point(const Vec3& world) const {
    const SceneObject& o = object();
    // Only rotation and position are undone, so the object's scale has no effect on the result.
    Vec3 local = glm::inverse(o.rotation()) * (world - o.position());
    float sx, sy;  // -1..1 across the viewport
    if (orthographic) {
        float half_h = orthographicSize != 0 ? orthographicSize : 1e-6f;
        sx = local.x / (half_h * aspect());
        sy = local.y / half_h;
    } else {
        float w = local.z;
        // A point level with the camera would divide by zero; the tiny replacement keeps the sign,
        // and the returned z is still the true depth.
        if (std::abs(w) < 1e-6f) w = w < 0 ? -1e-6f : 1e-6f;
        float t = tan_half_fov();
        sx = local.x / (w * t * aspect());
        sy = local.y / (w * t);
    }
    ViewportRect r = pixel_rect();
    // With a 90 degree field of view, a point 1 up and 2 ahead has sy 0.5; on a full viewport 1080
    // pixels high that gives y = 0.75 * 1080 = 810.
    return {r.x + (sx * 0.5f + 0.5f) * r.width, r.y + (sy * 0.5f + 0.5f) * r.height, local.z};
}

Ray Camera::screen_point_to_ray(const Vec3& screen) const {
    const SceneObject& o = object();
    ViewportRect r = pixel_rect();
    float sx = r.width > 0 ? ((screen.x - r.x) / r.width) * 2 - 1 : 0;
    float sy = r.height > 0 ? ((screen.y - r.y) / r.height) * 2 - 1 : 0;
    Quat rot = o.rotation();
    Ray ray;
    if (orthographic) {
        Vec3 local{sx * orthographicSize * aspect(), sy * orthographicSize, nearClipPlane};
        ray.origin = o.position() + rot * local;
        ray.direction = rot * kForward;
    } else {
        float t = tan_half_fov();
        Vec3 dir_local{sx * t * aspect(), sy * t, 1};
        // dir_local has a z of 1, so scaling it by nearClipPlane lands exactly on the near plane.
        // It must stay unnormalised until the origin is set.
        ray.origin = o.position() + rot * (dir_local * nearClipPlane);
        ray.direction = glm::normalize(rot * dir_local);
    }
    return ray;
}

glm::mat4 Camera::view_matrix() const {
    const SceneObject& o = object();
    glm::mat4 world = glm::translate(glm::mat4(1), o.position()) * glm::mat4_cast(o.rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::projection_matrix() const {
    // Near stays above zero and far beyond near, since the depth mapping divides by their
    // difference.
    float zn = std::max(nearClipPlane, 1e-4f);
    float zf = std::max(farClipPlane, zn + 1e-3f);
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, zn, zf);
    }
    // The arctangent recovers the full angle after clamping, so the picture and the point
    // conversions use the same field of view.
    return glm::perspectiveLH_NO(2 * std::atan(tan_half_fov()), aspect(), zn, zf);
}

Camera* Camera::main() {
    for (Component* c : engine().components_of(static_type()))
        if (c && c->live() && c->object().tag() == "MainCamera") return static_cast<Camera*>(c);
    return nullptr;
}

std::vector<Camera*> Camera::live_in_draw_order() {
    std::vector<Camera*> out;
    for (Component* c : engine().components_of(static_type()))
        if (c && c->live()) out.push_back(static_cast<Camera*>(c));
    // A stable sort leaves cameras of equal depth in the order of the engine's list.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

}  // namespace citybus
