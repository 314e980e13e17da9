#pragma once
// A view of the world: the driving camera, the passenger cameras, the minimap in a corner. The
// renderer draws every live camera in order of `depth` into its viewport, showing the layers of its
// `cullingMask`. Projection follows the game's axes: the camera looks along its +z, +y is up and +x
// right on the screen.

#include <vector>

#include "platform/engine.h"
#include "platform/enum_field.h"
#include "platform/ray.h"

namespace citybus {

enum class CameraClear { Skybox, SolidColor, DepthOnly };
template <>
struct FieldTraits<CameraClear> : EnumFieldTraits<CameraClear, 3> {};

// A part of the screen in fractions of its size, measured from the bottom-left corner.
struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
};

class Camera : public Behaviour<Camera> {
  public:
    float fieldOfView = 60;      // vertical, degrees (perspective)
    float nearClipPlane = 0.3f;  // metres
    float farClipPlane = 1000;   // metres
    int cullingMask = -1;        // bit n set: draws objects on layer n; -1 draws every layer
    float depth = 0;             // draw order: lower first, so higher ones paint over
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in metres (orthographic)
    CameraClear clearFlags = CameraClear::Skybox;
    Color clearColor = Color::rgba255(49, 77, 121);
    ViewportRect viewport;  // not in the field table (the table has no rectangle kind)
    // Lines drawn wider than this many pixels are drawn this wide (0: as wide as they are). A map
    // keeps its route line readable whatever its scale.
    float maxLinePixels = 0;

    static void describe(Describe<Camera>& d);

    // Width over height of the camera's part of the screen.
    float aspect() const;
    // The viewport in pixels: x, y from the bottom-left, width, height.
    ViewportRect pixel_rect() const;
    bool draws_layer(int layer) const;

    // x and y in pixels with y counted from the BOTTOM of the screen, z the depth in front of the camera
    // in metres (negative behind it). A point behind the camera lands mirrored, as the game expects.
    Vec3 world_to_screen_point(const Vec3& world) const;
    // The ray from the near plane through a screen point (x, y pixels from the bottom; z ignored).
    Ray screen_point_to_ray(const Vec3& screen) const;

    // For the renderer: world to camera space (x right, y up, z forward) and camera space to OpenGL
    // clip space.
    glm::mat4 view_matrix() const;
    glm::mat4 projection_matrix() const;

    // The first live camera tagged "MainCamera", or null.
    static Camera* main();
    // Every live camera in draw order (depth, then creation).
    static std::vector<Camera*> live_in_draw_order();

  private:
    float tan_half_fov() const;
};

}  // namespace citybus
