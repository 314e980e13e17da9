#pragma once
// The colour-picker widget kit: a UI element holding a colour as hue, saturation and value (each 0 to
// 1) that sets the colour of a named Material, such as a bus's paint. It starts from the material's
// own colour. The desktop front end draws it as a colour wheel and hands the player's pick to
// set_hsv(); scripts and tests may write the three fields instead, which reach the material on the
// next frame. The material keeps its alpha; the picked colour lives only in the material.

#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/ui/ui.h"

namespace citybus {

class ColorPicker : public Behaviour<ColorPicker, UiElement> {
public:
    std::string targetMaterial;  // name of the Material the pick colours
    float hue = 0;               // 0..1: 0 red, 1/3 green, 2/3 blue
    float saturation = 0;        // 0..1
    float value = 1;             // 0..1: brightness
    std::vector<UiBinding> onColorChanged;

    static void describe(Describe<ColorPicker>& d);
    void Start() override;
    void Update() override;

    // A pick: clamps to 0..1, colours the material at once and runs onColorChanged when it changed.
    void set_hsv(float h, float s, float v);
    void set_color(const Color& rgb);
    // The picked colour (alpha 1).
    Color picked() const { return hsv_to_rgb(hue, saturation, value); }

    static Color hsv_to_rgb(float h, float s, float v);
    // Hue, saturation, value of an RGB colour (hue 0 for greys).
    static Vec3 rgb_to_hsv(const Color& rgb);

private:
    void apply();
    Vec3 m_applied{-1, -1, -1};
    bool m_warned = false;
};

}  // namespace citybus
