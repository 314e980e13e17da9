#pragma once
// Scene objects and their primitive meshes, as the scene builders make them.

#include <concepts>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/render/mesh_renderer.h"

namespace citybus::kit {

inline SceneObject& make(const std::string& name, SceneObject* parent = nullptr, Vec3 local = Vec3(0),
                         Quat rotation = Quat(1, 0, 0, 0)) {
    SceneObject& o = engine().create_object(name, parent);
    o.set_local_position(local);
    o.set_local_rotation(rotation);
    return o;
}

inline SceneObject& child(SceneObject& parent, const std::string& name, Vec3 local,
                          Quat rotation = Quat(1, 0, 0, 0)) {
    return make(name, &parent, local, rotation);
}

// A primitive of `size`, its middle `center` off the object's origin.
inline MeshRenderer& draw(SceneObject& o, MeshShape shape, Vec3 size, Color color, Vec3 center = Vec3(0)) {
    auto& r = o.add_component<MeshRenderer>();
    r.shape = shape;
    r.size = size;
    r.color = color;
    r.center = center;
    return r;
}

// A primitive in a named material. (A template, so that a braced centre never reads as a name.)
template <class Name>
requires std::convertible_to<const Name&, std::string_view> MeshRenderer& draw(SceneObject& o,
                                                                               MeshShape shape, Vec3 size,
                                                                               Color color,
                                                                               const Name& material) {
    MeshRenderer& r = draw(o, shape, size, color);
    r.material = std::string(std::string_view(material));
    return r;
}

}  // namespace citybus::kit
