/*
 * Builds one template car for each row of a table of body kinds and paints. The shared glow
 * materials are set up first, since the cars refer to them by name. Each row then goes through one
 * builder that picks dimensions by body, adds the physics and traffic components, and hangs the
 * visible parts under a Model child and the glows under a separate Lights child. Positions derive
 * from the same few dimensions, so changing one moves the parts that depend on it.
 */
#include "scenes/traffic_car_models.h"

#include <string>

#include "platform/kits/traffic/traffic_car.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "world/traffic_car_light.h"
#include "scenes/object_kit.h"

namespace citybus {

namespace {

enum class Body { Saloon, Hatch, Van, Taxi };

struct CarKind {
    const char* name;
    Body body;
    Color paint;
};

// The templates are returned in this order. The name is appended to "TrafficCar", so the taxi's
// template is "TrafficCarTaxi".
const CarKind kKinds[] = {
    {"SaloonRed", Body::Saloon, {0.72f, 0.1f, 0.1f, 1}},
    {"SaloonSilver", Body::Saloon, {0.72f, 0.74f, 0.77f, 1}},
    {"SaloonBlue", Body::Saloon, {0.14f, 0.26f, 0.6f, 1}},
    {"HatchGreen", Body::Hatch, {0.2f, 0.5f, 0.3f, 1}},
    {"HatchWhite", Body::Hatch, {0.92f, 0.92f, 0.9f, 1}},
    {"HatchOrange", Body::Hatch, {0.9f, 0.45f, 0.12f, 1}},
    {"VanWhite", Body::Van, {0.94f, 0.94f, 0.92f, 1}},
    {"VanBlue", Body::Van, {0.2f, 0.34f, 0.55f, 1}},
    {"Taxi", Body::Taxi, {0.98f, 0.8f, 0.1f, 1}},
    {"SaloonBlack", Body::Saloon, {0.1f, 0.1f, 0.12f, 1}},
};

const Color kGlass{0.15f, 0.2f, 0.26f, 1};
const Color kTyre{0.08f, 0.08f, 0.09f, 1};
const Color kLamp{1, 0.97f, 0.85f, 1};
const Color kTail{0.6f, 0.04f, 0.04f, 1};
constexpr const char* kHeadGlow = "traffic_head_glow";
constexpr const char* kTailGlow = "traffic_tail_glow";

using kit::draw;

SceneObject& part(SceneObject& parent, const std::string& name, Vec3 at) {
    SceneObject& o = engine().create_object(name, &parent);
    o.set_local_position(at);
    return o;
}

// A material is set up only when none of that name is found, so calling this again leaves existing
// ones as they are.
void glow_materials() {
    if (!Material::find(kHeadGlow)) {
        auto m = Material::get(kHeadGlow);
        m->shader = "glow";
        m->color = {1, 0.95f, 0.8f, 1};
    }
    if (!Material::find(kTailGlow)) {
        auto m = Material::get(kTailGlow);
        m->shader = "glow";
        m->color = {1, 0.12f, 0.08f, 1};
    }
}

SceneObject& build(const CarKind& kind) {
    // Length, width, body height and where the cabin sits, by body.
    float L = 4.4f, W = 1.8f, body_h = 0.75f, cabin_h = 0.6f, cabin_len = 2.3f, cabin_z = -0.2f;
    switch (kind.body) {
        case Body::Hatch:
            L = 3.9f, W = 1.75f, cabin_len = 2.2f, cabin_z = -0.35f;
            break;
        case Body::Van:
            // With no cabin height the body box is the whole van: its roof lies at 0.32 + 1.6 =
            // 1.92, and the cabin branch below is skipped.
            L = 5.0f, W = 1.95f, body_h = 1.6f, cabin_h = 0.0f;
            break;
        case Body::Saloon:
        case Body::Taxi:
            break;
    }
    // Height of the body's underside; the body, cabin, lamps and roof are measured up from it.
    const float floor = 0.32f;
    SceneObject& car = engine().create_template(std::string("TrafficCar") + kind.name);
    auto& body = car.add_component<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    body.mass = kind.body == Body::Van ? 2200.0f : 1300.0f;
    const float top = floor + body_h + cabin_h;
    auto& box = car.add_component<BoxCollider>();
    // The collider reaches from 0.3 above the ground to the roof. For a saloon the top is 0.32 +
    // 0.75 + 0.6 = 1.67, so the box is 1.37 high with its centre at 0.985.
    box.size = {W, top - 0.3f, L};
    box.center = {0, 0.3f + (top - 0.3f) / 2, 0};
    auto& tc = car.add_component<TrafficCar>();
    tc.length = L;
    tc.width = W;
    tc.topSpeed = kind.body == Body::Van ? 12.0f : 13.9f;

    SceneObject& model = part(car, "Model", {0, 0, 0});
    draw(model, MeshShape::Box, {W, body_h, L}, kind.paint, {0, floor + body_h / 2, 0});
    if (kind.body == Body::Van) {
        // A tall box with a sloped windscreen band at the front.
        draw(part(model, "Windscreen", {0, floor + body_h - 0.45f, L / 2 - 0.02f}), MeshShape::Box,
             {W - 0.2f, 0.55f, 0.06f}, kGlass);
        // Each pane is 0.02 thick and centred 0.005 outside the body's side, so part of it stands
        // out instead of being buried in the paint.
        for (int side : {-1, 1})
            draw(part(model, side < 0 ? "WindowL" : "WindowR",
                      {side * (W / 2 + 0.005f), floor + body_h - 0.45f, L / 2 - 0.8f}),
                 MeshShape::Box, {0.02f, 0.5f, 1.1f}, kGlass);
    } else {
        // One box serves as windows and roof together, coloured 65% of the way from the paint to
        // the glass.
        draw(part(model, "Cabin", {0, floor + body_h + cabin_h / 2, cabin_z}), MeshShape::Box,
             {W - 0.2f, cabin_h, cabin_len}, lerp(kind.paint, kGlass, 0.65f));
    }
    if (kind.body == Body::Taxi) {
        draw(part(model, "TaxiSign", {0, top + 0.1f, cabin_z}), MeshShape::Box, {0.7f, 0.2f, 0.3f},
             {1, 1, 0.85f, 1});
        // The band is 0.01 wider than the body, so it shows 0.005 on each side rather than sharing
        // a plane with the paint.
        draw(part(model, "Checks", {0, floor + body_h * 0.55f, 0}), MeshShape::Box,
             {W + 0.01f, 0.12f, L * 0.6f}, {0.1f, 0.1f, 0.1f, 1});
    }
    for (int axle : {1, -1})
        for (int side : {-1, 1}) {
            // The centre height of 0.32 is half the wheel's 0.64, so it just touches the ground. A
            // saloon's axles come out at z = 2.2 - 0.85 = 1.35 and at -1.35.
            SceneObject& w = part(model, "Wheel", {side * (W / 2 - 0.15f), 0.32f, axle * (L / 2 - 0.85f)});
            // The cylinder's 0.24 thickness runs along y, so a quarter turn about z lays it along
            // the axle.
            w.set_local_rotation(euler(0, 0, 90));
            draw(w, MeshShape::Cylinder, {0.64f, 0.24f, 0.64f}, kTyre);
        }
    for (int side : {-1, 1}) {
        draw(part(model, "Lamp", {side * (W / 2 - 0.3f), floor + body_h * 0.6f, L / 2 + 0.01f}),
             MeshShape::Box, {0.35f, 0.14f, 0.04f}, kLamp);
        draw(part(model, "TailLamp", {side * (W / 2 - 0.25f), floor + body_h * 0.65f, -L / 2 - 0.01f}),
             MeshShape::Box, {0.3f, 0.14f, 0.04f}, kTail);
    }

    // After dark: a glow in front of each lamp.
    SceneObject& lights = part(car, "Lights", {0, 0, 0});
    for (int side : {-1, 1}) {
        // The glows repeat the side and height formulas of the lamps above and sit slightly
        // further out; move a lamp and its glow must be moved to match.
        draw(part(lights, "HeadGlow", {side * (W / 2 - 0.3f), floor + body_h * 0.6f, L / 2 + 0.08f}),
             MeshShape::Sphere, {0.42f, 0.3f, 0.12f}, Color::white())
            .material = kHeadGlow;
        draw(part(lights, "TailGlow", {side * (W / 2 - 0.25f), floor + body_h * 0.65f, -L / 2 - 0.08f}),
             MeshShape::Sphere, {0.36f, 0.26f, 0.1f}, Color::white())
            .material = kTailGlow;
    }
    // The holder starts switched off. TrafficCarLight switches this one object, which is why the
    // glows hang here and not under Model.
    lights.set_active(false);
    car.add_component<TrafficCarLight>().lightobject = lights;
    return car;
}

}  // namespace

std::vector<Ref<SceneObject>> build_traffic_car_templates() {
    glow_materials();
    std::vector<Ref<SceneObject>> out;
    for (const CarKind& k : kKinds) out.push_back(build(k));
    return out;
}

}  // namespace citybus
