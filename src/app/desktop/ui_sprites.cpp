/*
 * Draws small icons out of ImGui rectangles, polygons and polylines in a single tint, at whatever
 * size the caller asks for. draw_sprite() wraps the target rectangle in a Box, looks the name up
 * in kSprites and calls the drawing function found there, which places its shapes in fractions of
 * that Box through the helpers at the top. Nothing is kept between calls, and the output goes into
 * the caller's draw list. Shapes are painted in call order, so details in a darker shade have to
 * follow the body they sit on.
 */
#include "app/desktop/ui_sprites.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace citybus {

namespace {

// Unit coordinates over the image: (0, 0) top-left, (1, 1) bottom-right.
struct Box {
    ImVec2 min, size;
    // Nothing is clamped: with min (10, 20) and size (100, 50), at(0.5, 0.5) is (60, 45), and
    // fractions outside 0 to 1 land outside the image.
    ImVec2 at(float u, float v) const { return {min.x + u * size.x, min.y + v * size.y}; }
    // The shorter side, used for stroke widths and corner radii so that they stay even when the
    // image is stretched: in a 100 x 50 box the check's stroke is 0.14 * 50 = 7.
    float unit() const { return std::min(size.x, size.y); }
};

// Scales red, green and blue but keeps alpha, so the details of a faded icon fade along with its
// body.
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
    // Stops before i == n, which would repeat the first point; the fill and the closed polyline
    // join the ends themselves.
    for (int i = 0; i < n; ++i) {
        float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
        // cu and ru are fractions of the width, cv and rv of the height, so a circle becomes an
        // oval in a box that is not square.
        pts.push_back(b.at(cu + ru * std::cos(a), cv + rv * std::sin(a)));
    }
    return pts;
}

void fill_ellipse(ImDrawList& l, const Box& b, float cu, float cv, float ru, float rv, ImU32 c) {
    auto pts = ellipse(b, cu, cv, ru, rv);
    l.AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), c);
}

// The radii give the middle of the stroke, which spreads half its thickness to either side; unlike
// them, thickness is in the draw list's units, not a fraction.
void ring(ImDrawList& l, const Box& b, float cu, float cv, float ru, float rv, ImU32 c, float thickness) {
    auto pts = ellipse(b, cu, cv, ru, rv);
    l.AddPolyline(pts.data(), static_cast<int>(pts.size()), c, ImDrawFlags_Closed, thickness);
}

// An open stroke through the points in order: uv holds fractions of the box, thickness does not.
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
    // The shaft runs on to 0.56, past the head's base at 0.5, so no gap shows between them.
    rect(l, b, 0.05f, 0.38f, 0.56f, 0.62f, c);
    triangle(l, b, {0.5f, 0.12f}, {0.95f, 0.5f}, {0.5f, 0.88f}, c);
}

void circle(ImDrawList& l, const Box& b, ImU32 c) { fill_ellipse(l, b, 0.5f, 0.5f, 0.5f, 0.5f, c); }

void ring_sprite(ImDrawList& l, const Box& b, ImU32 c) {
    // In a square box the outer edge is 0.44 + 0.12 / 2 = 0.5, just touching the sides.
    ring(l, b, 0.5f, 0.5f, 0.44f, 0.44f, c, 0.12f * b.unit());
}

// A steering wheel: rim, hub and three spokes.
void wheel(ImDrawList& l, const Box& b, ImU32 c) {
    ring(l, b, 0.5f, 0.5f, 0.43f, 0.43f, c, 0.1f * b.unit());
    fill_ellipse(l, b, 0.5f, 0.5f, 0.13f, 0.13f, c);
    float t = 0.08f * b.unit();
    // One bar across the hub makes the left and right spokes; the next line adds the lower one.
    line(l, b, {{0.07f, 0.5f}, {0.93f, 0.5f}}, c, t);
    line(l, b, {{0.5f, 0.5f}, {0.5f, 0.93f}}, c, t);
}

void key(ImDrawList& l, const Box& b, ImU32 c) {
    ring(l, b, 0.24f, 0.5f, 0.15f, 0.15f, c, 0.09f * b.unit());
    // Starts at 0.38, inside the bow's stroke (0.345 to 0.435 in a square box), so the two join.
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
        // Ridges start at 0.18, 0.33, 0.48, 0.63 and 0.78; the last ends at 0.84, within the
        // pedal's 0.96.
        float v = 0.18f + 0.15f * static_cast<float>(i);
        rect(l, b, 0.24f, v, 0.76f, v + 0.06f, ridge);
    }
}

void rounded(ImDrawList& l, const Box& b, ImU32 c) { rect(l, b, 0, 0, 1, 1, c, 0.2f * b.unit()); }

void triangle_sprite(ImDrawList& l, const Box& b, ImU32 c) {
    triangle(l, b, {0.5f, 0.08f}, {0.94f, 0.92f}, {0.06f, 0.92f}, c);
}

// A cog: a ring with teeth and a hole.
void gear(ImDrawList& l, const Box& b, ImU32 c) {
    for (int i = 0; i < 8; ++i) {
        float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / 8;
        float cu = 0.5f + 0.38f * std::cos(a), cv = 0.5f + 0.38f * std::sin(a);
        // Teeth are discs 45 degrees apart, reaching from 0.28 to 0.48 of a square box; the ring
        // below covers 0.17 to 0.37 and so ties them together.
        fill_ellipse(l, b, cu, cv, 0.1f, 0.1f, c);
    }
    // The hole is simply left unpainted, so whatever lies behind the icon shows through it.
    ring(l, b, 0.5f, 0.5f, 0.27f, 0.27f, c, 0.2f * b.unit());
}

// A coin: a disc with a rim and a stamped bar.
void coin(ImDrawList& l, const Box& b, ImU32 c) {
    fill_ellipse(l, b, 0.5f, 0.5f, 0.48f, 0.48f, c);
    ImU32 edge = darker(c, 0.7f);
    ring(l, b, 0.5f, 0.5f, 0.36f, 0.36f, edge, 0.06f * b.unit());
    rect(l, b, 0.44f, 0.3f, 0.56f, 0.7f, edge);
}

// A padlock: the shackle and the body with its keyhole.
void lock(ImDrawList& l, const Box& b, ImU32 c) {
    line(l, b,
         {{0.3f, 0.5f},
          {0.3f, 0.3f},
          {0.36f, 0.16f},
          {0.5f, 0.1f},
          {0.64f, 0.16f},
          {0.7f, 0.3f},
          {0.7f, 0.5f}},
         c, 0.1f * b.unit());
    // The body begins at 0.45, above the shackle's ends at 0.5, and hides them.
    rect(l, b, 0.18f, 0.45f, 0.82f, 0.95f, c, 0.08f * b.unit());
    ImU32 hole = darker(c, 0.35f);
    fill_ellipse(l, b, 0.5f, 0.64f, 0.07f, 0.07f, hole);
    rect(l, b, 0.47f, 0.66f, 0.53f, 0.82f, hole);
}

// A bus from the side: body, windows and two wheels.
void bus(ImDrawList& l, const Box& b, ImU32 c) {
    rect(l, b, 0.04f, 0.22f, 0.96f, 0.78f, c, 0.06f * b.unit());
    ImU32 glass = darker(c, 0.4f);
    for (int i = 0; i < 4; ++i) {
        // Windows start at 0.1, 0.3, 0.5 and 0.7; the last ends at 0.85, just short of the tall
        // pane at 0.86.
        float u = 0.1f + 0.2f * static_cast<float>(i);
        rect(l, b, u, 0.3f, u + 0.15f, 0.5f, glass);
    }
    rect(l, b, 0.86f, 0.3f, 0.93f, 0.7f, glass);
    fill_ellipse(l, b, 0.25f, 0.8f, 0.09f, 0.09f, glass);
    fill_ellipse(l, b, 0.75f, 0.8f, 0.09f, 0.09f, glass);
}

// Rim set icons: the rim's ring, its bars across and its cap, as the sets are built.
template <int Bars, bool Cap, bool Lip = false>
void rim(ImDrawList& l, const Box& b, ImU32 c) {
    ring(l, b, 0.5f, 0.5f, 0.4f, 0.4f, c, 0.12f * b.unit());
    if (Lip) ring(l, b, 0.5f, 0.5f, 0.28f, 0.28f, c, 0.04f * b.unit());
    for (int i = 0; i < Bars; ++i) {
        // Each bar is a full diameter, so half a turn is shared out: 3 bars lie at 0, 60 and 120
        // degrees and show as six spokes. With no bars the loop body, and its division, never
        // runs.
        float a = std::numbers::pi_v<float> * static_cast<float>(i) / Bars;
        float du = 0.36f * std::cos(a), dv = 0.36f * std::sin(a);
        line(l, b, {{0.5f - du, 0.5f - dv}, {0.5f + du, 0.5f + dv}}, c, 0.07f * b.unit());
    }
    if (Cap) fill_ellipse(l, b, 0.5f, 0.5f, 0.11f, 0.11f, c);
    if (Bars == 0 && !Cap) fill_ellipse(l, b, 0.5f, 0.5f, 0.2f, 0.2f, c);
    if (Bars == 0) ring(l, b, 0.5f, 0.5f, 0.22f, 0.22f, c, 0.05f * b.unit());
}

// Spoiler icons: the rear of a roof with the spoiler on it; spoiler 0 is the bare roof.
void roof(ImDrawList& l, const Box& b, ImU32 c) {
    rect(l, b, 0.05f, 0.72f, 0.95f, 0.9f, c, 0.03f * b.unit());
}
void spoiler0(ImDrawList& l, const Box& b, ImU32 c) {
    roof(l, b, c);
    ring(l, b, 0.5f, 0.4f, 0.2f, 0.2f, c, 0.06f * b.unit());
    line(l, b, {{0.36f, 0.54f}, {0.64f, 0.26f}}, c, 0.06f * b.unit());
}
void spoiler1(ImDrawList& l, const Box& b, ImU32 c) {
    roof(l, b, c);
    rect(l, b, 0.12f, 0.6f, 0.88f, 0.7f, c);
}
void spoiler2(ImDrawList& l, const Box& b, ImU32 c) {
    roof(l, b, c);
    rect(l, b, 0.28f, 0.48f, 0.34f, 0.72f, c);
    rect(l, b, 0.66f, 0.48f, 0.72f, 0.72f, c);
    // The blade reaches down to 0.5, over the post tops at 0.48, so they meet without a seam.
    rect(l, b, 0.08f, 0.4f, 0.92f, 0.5f, c);
}
void spoiler3(ImDrawList& l, const Box& b, ImU32 c) {
    roof(l, b, c);
    rect(l, b, 0.28f, 0.3f, 0.34f, 0.72f, c);
    rect(l, b, 0.66f, 0.3f, 0.72f, 0.72f, c);
    rect(l, b, 0.06f, 0.22f, 0.94f, 0.32f, c);
    // Upright plates at both ends of the blade, reaching above and below it.
    rect(l, b, 0.04f, 0.14f, 0.1f, 0.42f, c);
    rect(l, b, 0.9f, 0.14f, 0.96f, 0.42f, c);
}
void spoiler4(ImDrawList& l, const Box& b, ImU32 c) {
    roof(l, b, c);
    rect(l, b, 0.28f, 0.3f, 0.34f, 0.72f, c);
    rect(l, b, 0.66f, 0.3f, 0.72f, 0.72f, c);
    rect(l, b, 0.1f, 0.48f, 0.9f, 0.56f, c);
    rect(l, b, 0.06f, 0.26f, 0.94f, 0.34f, c);
}
void spoiler5(ImDrawList& l, const Box& b, ImU32 c) {
    roof(l, b, c);
    triangle(l, b, {0.08f, 0.72f}, {0.92f, 0.72f}, {0.92f, 0.42f}, c);
}

struct Sprite {
    // Views a string literal, so it stays valid for the whole run.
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
    {"gear", gear},
    {"coin", coin},
    {"lock", lock},
    {"bus", bus},
    // As the garage's rim sets and spoilers are built (scenes/buses/bus_tuning.cpp).
    {"rim0", rim<0, true>},
    {"rim1", rim<2, true>},
    {"rim2", rim<3, true, true>},
    {"rim3", rim<3, true>},
    {"rim4", rim<2, false>},
    {"rim5", rim<4, true>},
    {"rim6", rim<4, false>},
    {"rim7", rim<3, false>},
    {"rim8", rim<4, true, true>},
    {"rim9", rim<5, true, true>},
    {"spoiler0", spoiler0},
    {"spoiler1", spoiler1},
    {"spoiler2", spoiler2},
    {"spoiler3", spoiler3},
    {"spoiler4", spoiler4},
    {"spoiler5", spoiler5},
};

// Exact, case-sensitive match by linear search; the pointer is into the static table, and null
// means the name is unknown.
const Sprite* find(std::string_view name) {
    for (const Sprite& s : kSprites)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace

// Returns whether the name is known, not whether anything was painted: an unknown name still gets
// a plain filled rectangle, but the result is false.
bool draw_sprite(ImDrawList& list, std::string_view name, ImVec2 min, ImVec2 max, ImU32 color) {
    Box b{min, {max.x - min.x, max.y - min.y}};
    // An empty or inverted rectangle paints nothing, yet the answer about the name stays the same.
    if (b.size.x <= 0 || b.size.y <= 0) return find(name) != nullptr;
    const Sprite* s = find(name);
    (s ? s->draw : plain)(list, b, color);
    return s != nullptr;
}

bool is_builtin_sprite(std::string_view name) { return find(name) != nullptr; }

// Names in table order; the views point at the table's literals, so they outlive the returned
// vector.
std::vector<std::string_view> builtin_sprite_names() {
    std::vector<std::string_view> out;
    for (const Sprite& s : kSprites) out.push_back(s.name);
    return out;
}

}  // namespace citybus
