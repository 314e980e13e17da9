#pragma once
// Draws a shape on its object: one of the primitives the game's models are built from, or a mesh
// built in code (roads). Shown while the component is live, by the cameras that show its object's
// layer. The colour is `color`, tinted by the named material's colour when there is one.

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/enum_field.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace citybus {

// Box, Sphere: `size` is the full extent on each axis. Cylinder, Capsule: standing on y, `size.y` the
// full height, x and z the diameters. Plane: flat on x-z facing up, `size.x` by `size.z`. Quad: flat
// on x-y facing -z (towards a camera that looks along +z at it), `size.x` by `size.y`. Custom: `mesh`,
// scaled by `size`.
enum class MeshShape { Box, Cylinder, Sphere, Capsule, Plane, Quad, Custom };
template <>
struct FieldTraits<MeshShape> : EnumFieldTraits<MeshShape, 7> {};

class MeshRenderer : public Behaviour<MeshRenderer> {
  public:
    MeshShape shape = MeshShape::Box;
    Color color = Color::white();
    std::string material;  // name of a Material; "" for none
    Vec3 size{1, 1, 1};    // in the object's own frame, before the object's scale
    Vec3 center{0, 0, 0};  // offset of the shape's centre in the object's own frame
    // The triangles when `shape` is Custom; shared, not in the field table.
    std::shared_ptr<const Mesh> mesh;

    static void describe(Describe<MeshRenderer>& d);

    // The named material, or null.
    std::shared_ptr<Material> shared_material() const;
    // `color` times the material's colour.
    Color drawn_color() const;
};

}  // namespace citybus
