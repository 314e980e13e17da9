#pragma once
// A look shared by everything that names it: a colour, an optional built-in texture and named float
// properties for its shader ("_BlendMode", "_Blend" and "_Rotation" of the sky). Materials are kept by
// name for the whole run, so the bus paint that the colour picker sets survives scene loads;
// components name their material by a string field and look it up here.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/math.h"

namespace citybus {

class Material {
  public:
    explicit Material(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }

    Color color = Color::white();
    std::string texture;  // name of a built-in texture or image the platform holds; "" for none
    std::string shader;   // the renderer's shader: "" lit, "unlit", "glow" (added light), "skybox"

    void set_float(std::string_view property, float value);
    // `fallback` when the material has no such property.
    float get_float(std::string_view property, float fallback = 0) const;
    bool has_float(std::string_view property) const;
    const std::map<std::string, float, std::less<>>& floats() const { return m_floats; }

    // The material of that name, made (white, no properties) the first time it is asked for. An empty
    // name is logged and gives null.
    static std::shared_ptr<Material> get(std::string_view name);
    // The material of that name, or null if nobody has made it.
    static std::shared_ptr<Material> find(std::string_view name);
    // Forgets every material (tests; a real run keeps them).
    static void remove_all();

  private:
    std::string m_name;
    std::map<std::string, float, std::less<>> m_floats;
};

}  // namespace citybus
