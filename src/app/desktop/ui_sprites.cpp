#include "app/desktop/ui_sprites.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace citybus {

namespace {

// Unit coordinates over the image: (0, 0) top-left, (1, 1) bottom-right.
struct Box {
    ImVec2 min, size;
    ImVec2 at(float u, float v) const { return {min.x + u * size.x, min.y + v * size.y}; }
    float unit() const { return std::min(size.x, size.y); }
};

ImU32 darker(ImU32 c, float f) {
    ImVec4 v = ImGui::ColorConvertU32ToFloat4(c);
    return ImGui::ColorConvertFloat4ToU32({v.x * f, v.y * f, v.z * f, v.w});
}

void rect(ImDrawList& l, const Box& b, float u0, float v0, float u1, float v1, ImU32 c, float rounding = 0) {
    l.AddRectFilled(b.at(u0, v0), b.at(u1, v1), c, rounding);
}

// Points of an ellipse, clockwise on screen (as the filled polygon wants them).
std::vector<ImVec2> ellipse(const Box& b, float cu, float cv, float ru, float rv, int n = 40) {
    std::vector<ImVec2> pts;
    for (int i = 0; i < n; ++i) {
        float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back(b.at(cu + ru * std::cos(a), cv + rv * std::sin(a)));
    }
    return pts;
}

void fill_ellipse(ImDrawList& l, const Box& b, float cu, float cv, float ru, float rv, ImU32 c) {
    auto pts = ellipse(b, cu, cv, ru, rv);
    l.AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), c);
}

void ring(ImDrawList& l, const Box& b, float cu, float cv, float ru, float rv, ImU32 c, float thickness) {
    auto pts = ellipse(b, cu, cv, ru, rv);
    l.AddPolyline(pts.data(), static_cast<int>(pts.size()), c, ImDrawFlags_Closed, thickness);
}

void line(ImDrawList& l, const Box& b, std::initializer_list<ImVec2> uv, ImU32 c, float thickness) {
    std::vector<ImVec2> pts;
    for (ImVec2 p : uv) pts.push_back(b.at(p.x, p.y));
    l.AddPolyline(pts.data(), static_cast<int>(pts.size()), c, 0, thickness);
}

void triangle(ImDrawList& l, const Box& b, ImVec2 p0, ImVec2 p1, ImVec2 p2, ImU32 c) {
    ImVec2 pts[3] = {b.at(p0.x, p0.y), b.at(p1.x, p1.y), b.at(p2.x, p2.y)};
    l.AddConvexPolyFilled(pts, 3, c);
}

void plain(ImDrawList& l, const Box& b, ImU32 c) { rect(l, b, 0, 0, 1, 1, c); }

void check(ImDrawList& l, const Box& b, ImU32 c) {
    line(l, b, {{0.14f, 0.52f}, {0.4f, 0.78f}, {0.86f, 0.24f}}, c, 0.14f * b.unit());
}

void arrow(ImDrawList& l, const Box& b, ImU32 c) {
    rect(l, b, 0.05f, 0.38f, 0.56f, 0.62f, c);
    triangle(l, b, {0.5f, 0.12f}, {0.95f, 0.5f}, {0.5f, 0.88f}, c);
}

void circle(ImDrawList& l, const Box& b, ImU32 c) { fill_ellipse(l, b, 0.5f, 0.5f, 0.5f, 0.5f, c); }

void ring_sprite(ImDrawList& l, const Box& b, ImU32 c) {
    ring(l, b, 0.5f, 0.5f, 0.44f, 0.44f, c, 0.12f * b.unit());
}

// A steering wheel: rim, hub and three spokes.
void wheel(ImDrawList& l, const Box& b, ImU32 c) {
    ring(l, b, 0.5f, 0.5f, 0.43f, 0.43f, c, 0.1f * b.unit());
    fill_ellipse(l, b, 0.5f, 0.5f, 0.13f, 0.13f, c);
    float t = 0.08f * b.unit();
    line(l, b, {{0.07f, 0.5f}, {0.93f, 0.5f}}, c, t);
    line(l, b, {{0.5f, 0.5f}, {0.5f, 0.93f}}, c, t);
}

void key(ImDrawList& l, const Box& b, ImU32 c) {
    ring(l, b, 0.24f, 0.5f, 0.15f, 0.15f, c, 0.09f * b.unit());
    rect(l, b, 0.38f, 0.44f, 0.94f, 0.56f, c);
    rect(l, b, 0.72f, 0.56f, 0.79f, 0.7f, c);
    rect(l, b, 0.85f, 0.56f, 0.92f, 0.76f, c);
}

// A fuel pump with its display and hose.
void fuel(ImDrawList& l, const Box& b, ImU32 c) {
    rect(l, b, 0.18f, 0.1f, 0.62f, 0.9f, c, 0.06f * b.unit());
    rect(l, b, 0.26f, 0.2f, 0.54f, 0.4f, darker(c, 0.45f));
    rect(l, b, 0.1f, 0.88f, 0.7f, 0.96f, c);
    line(l, b, {{0.62f, 0.3f}, {0.8f, 0.3f}, {0.86f, 0.72f}, {0.76f, 0.8f}}, c, 0.06f * b.unit());
}

void pedal(ImDrawList& l, const Box& b, ImU32 c) {
    rect(l, b, 0.12f, 0.04f, 0.88f, 0.96f, c, 0.12f * b.unit());
    ImU32 ridge = darker(c, 0.6f);
    for (int i = 0; i < 5; ++i) {
        float v = 0.18f + 0.15f * static_cast<float>(i);
        rect(l, b, 0.24f, v, 0.76f, v + 0.06f, ridge);
    }
}

void rounded(ImDrawList& l, const Box& b, ImU32 c) { rect(l, b, 0, 0, 1, 1, c, 0.2f * b.unit()); }

void triangle_sprite(ImDrawList& l, const Box& b, ImU32 c) {
    triangle(l, b, {0.5f, 0.08f}, {0.94f, 0.92f}, {0.06f, 0.92f}, c);
}

struct Sprite {
    std::string_view name;
    void (*draw)(ImDrawList&, const Box&, ImU32);
};

constexpr Sprite kSprites[] = {
    {"", plain},
    {"check", check},
    {"arrow", arrow},
    {"circle", circle},
    {"ring", ring_sprite},
    {"wheel", wheel},
    {"key", key},
    {"fuel", fuel},
    {"pedal", pedal},
    {"rounded", rounded},
    {"triangle", triangle_sprite},
};

const Sprite* find(std::string_view name) {
    for (const Sprite& s : kSprites)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace

bool draw_sprite(ImDrawList& list, std::string_view name, ImVec2 min, ImVec2 max, ImU32 color) {
    Box b{min, {max.x - min.x, max.y - min.y}};
    if (b.size.x <= 0 || b.size.y <= 0) return find(name) != nullptr;
    const Sprite* s = find(name);
    (s ? s->draw : plain)(list, b, color);
    return s != nullptr;
}

bool is_builtin_sprite(std::string_view name) { return find(name) != nullptr; }

std::vector<std::string_view> builtin_sprite_names() {
    std::vector<std::string_view> out;
    for (const Sprite& s : kSprites) out.push_back(s.name);
    return out;
}

}  // namespace citybus
