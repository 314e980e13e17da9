/*
 * Keeps three colour fields and a named material in step. Start() reads the material's colour into
 * the fields; after that set_hsv(), or a direct write noticed by Update(), leads to apply(), which
 * clamps the fields, records them in m_applied and colours the material.
 */
#include "platform/kits/colorpicker/color_picker.h"

#include <cmath>

namespace citybus {

CITYBUS_COMPONENT(ColorPicker);

void ColorPicker::describe(Describe<ColorPicker>& d) {
    d.field("targetMaterial", &ColorPicker::targetMaterial)
        .field("hue", &ColorPicker::hue)
        .field("saturation", &ColorPicker::saturation)
        .field("value", &ColorPicker::value);
}

namespace {
// NaN and infinities become 0; a NaN left in a field would never equal m_applied, so Update()
// would apply it every frame.
float unit(float x) { return std::isfinite(x) ? clamp01(x) : 0.0f; }
}  // namespace

Color ColorPicker::hsv_to_rgb(float h, float s, float v) {
    h = unit(h);
    s = unit(s);
    v = unit(v);
    // Hue 1 is the same red as hue 0. Hue 0.5 at full saturation and value gives sector 3 and f 0,
    // so case 3 returns 0, 1, 1: cyan.
    float sector = h >= 1 ? 0 : h * 6;
    int i = static_cast<int>(std::floor(sector));
    float f = sector - static_cast<float>(i);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i % 6) {
        case 0:
            return {v, t, p, 1};
        case 1:
            return {q, v, p, 1};
        case 2:
            return {p, v, t, 1};
        case 3:
            return {p, q, v, 1};
        case 4:
            return {t, p, v, 1};
        default:
            return {v, p, q, 1};
    }
}

Vec3 ColorPicker::rgb_to_hsv(const Color& c) {
    float r = unit(c.r), g = unit(c.g), b = unit(c.b);
    float hi = std::max({r, g, b}), lo = std::min({r, g, b});
    float delta = hi - lo;
    float h = 0;
    if (delta > 0) {
        if (hi == r)
            h = (g - b) / delta;
        else if (hi == g)
            h = 2 + (b - r) / delta;
        else
            h = 4 + (r - g) / delta;
        h /= 6;
        // A red with more blue than green comes out negative: 1, 0, 0.5 gives -0.083, which wraps
        // to 0.917.
        if (h < 0) h += 1;
    }
    return {h, hi > 0 ? delta / hi : 0, hi};
}

void ColorPicker::Start() {
    // The wheel opens on the colour the material has now.
    if (auto m = Material::find(targetMaterial)) {
        Vec3 hsv = rgb_to_hsv(m->color);
        hue = hsv.x;
        saturation = hsv.y;
        value = hsv.z;
        // Marks the colour as applied, so opening the picker does not write to the material.
        m_applied = hsv;
    } else {
        apply();  // says once that there is nothing to colour
    }
}

void ColorPicker::Update() {
    if (Vec3(hue, saturation, value) != m_applied) apply();
}

void ColorPicker::set_hsv(float h, float s, float v) {
    Vec3 before(hue, saturation, value);
    hue = unit(h);
    saturation = unit(s);
    value = unit(v);
    apply();
    if (Vec3(hue, saturation, value) != before) run_bindings(onColorChanged);
}

void ColorPicker::set_color(const Color& rgb) {
    Vec3 hsv = rgb_to_hsv(rgb);
    set_hsv(hsv.x, hsv.y, hsv.z);
}

void ColorPicker::apply() {
    hue = unit(hue);
    saturation = unit(saturation);
    value = unit(value);
    // Recorded even when the material is missing, so Update() does not retry until a field
    // changes.
    m_applied = {hue, saturation, value};
    auto m = Material::find(targetMaterial);
    if (!m) {
        if (!m_warned) log_line("ColorPicker: no material named '" + targetMaterial + "' to colour");
        m_warned = true;
        return;
    }
    Color c = picked();
    c.a = m->color.a;
    m->color = c;
}

}  // namespace citybus
