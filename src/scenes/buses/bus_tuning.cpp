#include "scenes/buses/bus_tuning.h"

#include "garage/plaka_yaz.h"
#include "garage/spoilercolors.h"
#include "garage/wheels_on_enable.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "scenes/city/city_layout.h"
#include "scenes/object_kit.h"

namespace citybus {

namespace {

struct RimStyle {
    Color disc, spokes;
    int bars;  // bars across the face: twice as many spokes
    bool hub;
};

// From the plain steel rim the bus comes with to the dearest set; the garage's icons (rim0..rim9)
// draw the same bars and caps.
const RimStyle kRims[kRimSetCount] = {
    {{0.75f, 0.76f, 0.78f, 1}, {0.6f, 0.61f, 0.63f, 1}, 0, true},    // steel
    {{0.1f, 0.1f, 0.11f, 1}, {0.7f, 0.7f, 0.72f, 1}, 2, true},       // black steel
    {{0.85f, 0.86f, 0.9f, 1}, {0.95f, 0.95f, 0.97f, 1}, 3, true},    // chrome
    {{0.2f, 0.2f, 0.22f, 1}, {0.85f, 0.68f, 0.2f, 1}, 3, true},      // gold spokes
    {{0.72f, 0.1f, 0.1f, 1}, {0.95f, 0.95f, 0.95f, 1}, 2, false},    // red
    {{0.15f, 0.3f, 0.75f, 1}, {0.9f, 0.9f, 0.92f, 1}, 4, true},      // blue
    {{0.55f, 0.35f, 0.18f, 1}, {0.3f, 0.2f, 0.1f, 1}, 4, false},     // bronze
    {{0.95f, 0.95f, 0.95f, 1}, {0.15f, 0.15f, 0.16f, 1}, 3, false},  // white
    {{0.32f, 0.34f, 0.37f, 1}, {0.9f, 0.5f, 0.1f, 1}, 4, true},      // gunmetal
    {{0.85f, 0.68f, 0.2f, 1}, {0.98f, 0.85f, 0.35f, 1}, 5, true},    // gold
};

const Color kStrut{0.07f, 0.07f, 0.08f, 1};
const Color kPlate{0.96f, 0.96f, 0.94f, 1};
const Color kPlateInk{0.05f, 0.06f, 0.1f, 1};
const Color kPlateBand{0.1f, 0.22f, 0.65f, 1};

using kit::child;
using kit::draw;

// One rim on a wheel: a disc across the tyre's hub, bars across its outer face, a cap in the middle.
SceneObject& rim(SceneObject& pivot, int set, float side) {
    const RimStyle& style = kRims[set];
    SceneObject& r = child(pivot, "Rim" + std::to_string(set), {side * 0.02f, 0, 0});
    draw(child(r, "Disc", {0, 0, 0}, euler(0, 0, 90)), MeshShape::Cylinder, {0.62f, 0.34f, 0.62f},
         style.disc);
    for (int b = 0; b < style.bars; ++b) {
        const float angle = 180.0f * static_cast<float>(b) / static_cast<float>(style.bars);
        draw(child(r, "Spoke" + std::to_string(b), {side * 0.175f, 0, 0}, euler(angle, 0, 0)), MeshShape::Box,
             {0.02f, 0.54f, 0.06f}, style.spokes);
    }
    if (style.hub)
        draw(child(r, "Cap", {side * 0.18f, 0, 0}, euler(0, 0, 90)), MeshShape::Cylinder,
             {0.16f, 0.03f, 0.16f}, style.spokes);
    return r;
}

// Spoiler n on the rear roof (the top of the roof is at `roof` + 0.12).
void spoiler_parts(SceneObject& s, int n, const std::string& paint) {
    const Color white = Color::white();
    auto wing = [&](const char* name, float y, Vec3 size, float pitch = 0) {
        draw(child(s, name, {0, y, 0}, euler(pitch, 0, 0)), MeshShape::Box, size, white, paint);
    };
    auto struts = [&](float height) {
        for (int side : {-1, 1})
            draw(child(s, side < 0 ? "StrutL" : "StrutR", {side * 0.8f, 0.12f + height / 2, 0}),
                 MeshShape::Box, {0.08f, height, 0.12f}, kStrut);
    };
    switch (n) {
        case 1:  // a lip along the roof's edge
            wing("Lip", 0.17f, {2.3f, 0.1f, 0.45f});
            break;
        case 2:  // a wing on two struts
            struts(0.3f);
            wing("Wing", 0.45f, {2.4f, 0.07f, 0.55f}, -4);
            break;
        case 3:  // a tall wing with end plates
            struts(0.55f);
            wing("Wing", 0.7f, {2.45f, 0.07f, 0.6f}, -6);
            for (int side : {-1, 1})
                draw(child(s, side < 0 ? "PlateL" : "PlateR", {side * 1.22f, 0.62f, 0}), MeshShape::Box,
                     {0.05f, 0.32f, 0.66f}, white, paint);
            break;
        case 4:  // two wings, one above the other
            struts(0.5f);
            wing("WingLow", 0.38f, {2.3f, 0.06f, 0.45f}, -3);
            wing("WingHigh", 0.64f, {2.45f, 0.06f, 0.5f}, -7);
            break;
        case 5:  // a deflector across the roof with fins
            wing("Deflector", 0.3f, {2.3f, 0.1f, 1.3f}, -10);
            for (int side : {-1, 1})
                draw(child(s, side < 0 ? "FinL" : "FinR", {side * 1.1f, 0.4f, -0.2f}), MeshShape::Box,
                     {0.06f, 0.4f, 0.9f}, kStrut);
            break;
        default:  // none
            break;
    }
}

// A plate on a bumper, its text facing `outward` (+1 front, -1 rear).
Ref<TextMesh> plate(SceneObject& root, const char* name, float z, float outward, Ref<SceneObject>& out) {
    SceneObject& p = child(root, name, {0, 0.55f, z});
    draw(p, MeshShape::Box, {0.52f, 0.13f, 0.02f}, kPlate);
    // The blue band sits on the reader's left.
    draw(child(p, "Band", {outward * 0.235f, 0, outward * 0.002f}), MeshShape::Box, {0.05f, 0.13f, 0.022f},
         kPlateBand);
    SceneObject& text =
        child(p, "Text", {-outward * 0.02f, 0, outward * 0.012f}, euler(0, outward > 0 ? 180 : 0, 0));
    draw(text, MeshShape::Custom, Vec3(1), kPlateInk);
    auto& t = text.add_component<TextMesh>();
    t.characterSize = 0.075f;
    t.maxWidth = 0.42f;
    p.add_component<PlakaYaz>().plaka = t;
    out = p;
    return t;
}

}  // namespace

std::string rim_icon(int i) { return "rim" + std::to_string(i); }
std::string spoiler_icon(int i) { return "spoiler" + std::to_string(i); }

void build_bus_tuning(BusParts& bus, float roof, float rear) {
    SceneObject& root = *bus.root;
    SceneObject& tuning = child(root, "Tuning", {0, 0, 0});

    // Rims: every wheel mesh carries one rim of each set on a pivot at its hub.
    std::vector<std::vector<Ref<SceneObject>>> by_set(kRimSetCount);
    std::vector<Ref<SceneObject>> all_rims;
    bus.rims.clear();
    for (const Ref<SceneObject>& mesh : bus.wheel_meshes) {
        const float side = mesh->local_position().x < 0 ? -1.0f : 1.0f;
        SceneObject& pivot = child(*mesh, "RimPivot", {0, 0, 0});
        bus.rim_pivots.push_back(pivot);
        for (int k = 0; k < kRimSetCount; ++k) {
            SceneObject& r = rim(pivot, k, side);
            r.set_active(k == 0);
            by_set[static_cast<size_t>(k)].push_back(r);
            all_rims.push_back(r);
            if (k == 0) bus.rims.push_back(r);
        }
    }
    SceneObject& sets = child(tuning, "RimSets", {0, 0, 0});
    for (int k = 0; k < kRimSetCount; ++k) {
        SceneObject& set = child(sets, "RimSet" + std::to_string(k), {0, 0, 0});
        auto& swap = set.add_component<WheelsOnEnable>();
        swap.wheels = by_set[static_cast<size_t>(k)];
        swap.otherwheelsall = all_rims;
        set.set_active(k == 0);
        bus.rim_sets.push_back(set);
    }

    // Spoilers on the rear roof, in the bus's own paint.
    bus.spoiler_paint = "spoiler_paint_" + std::to_string(bus.number);
    if (!Material::find(bus.spoiler_paint)) {
        auto body = Material::find(bus.paint);
        Material::get(bus.spoiler_paint)->color = body ? body->color : Color::white();
    }
    SceneObject& group = child(tuning, "Spoilers", {0, roof, rear + 0.55f});
    auto& follow = group.add_component<spoilercolors>();
    follow.TargetMaterial = bus.paint;
    follow.SelectMaterial = bus.spoiler_paint;
    for (int n = 0; n < kSpoilerCount; ++n) {
        SceneObject& s = child(group, "Spoiler" + std::to_string(n), {0, 0, 0});
        spoiler_parts(s, n, bus.spoiler_paint);
        s.set_active(n == 0);
        bus.spoilers.push_back(s);
    }

    bus.front_plate_text = plate(root, "PlateFront", kBusFront + 0.1f, 1, bus.front_plate);
    bus.rear_plate_text = plate(root, "PlateRear", rear - 0.1f, -1, bus.rear_plate);

    auto& tune = root.add_component<TuneSystem>();
    tune.Wheels = bus.rim_sets;
    tune.Spoilers = bus.spoilers;
    tune.girl = bus.companion;
    tune.WheelsPivotZero = bus.rim_pivots;
    bus.tune = tune;
}

}  // namespace citybus
