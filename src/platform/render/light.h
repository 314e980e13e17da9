#pragma once
// A light of the scene: the sun (directional), the bus's headlights (spot). Lit while the component is
// live; the day cycle writes the sun's colour, the headlight glow reads `intensity`.

#include "platform/engine.h"
#include "platform/enum_field.h"

namespace citybus {

enum class LightType { Directional, Point, Spot };
template <>
struct FieldTraits<LightType> : EnumFieldTraits<LightType, 3> {};

class Light : public Behaviour<Light> {
  public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;      // metres (point and spot)
    float spotAngle = 30;  // full cone angle in degrees (spot)

    static void describe(Describe<Light>& d);
};

}  // namespace citybus
