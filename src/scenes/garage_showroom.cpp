#include "scenes/garage_showroom.h"

#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/text_mesh.h"
#include "scenes/city/city_layout.h"
#include "scenes/object_kit.h"

namespace citybus {

namespace {

const Color kFloor{0.2f, 0.21f, 0.24f, 1};
const Color kWall{0.3f, 0.32f, 0.37f, 1};
const Color kTrim{0.95f, 0.7f, 0.1f, 1};
const Color kTurntable{0.12f, 0.13f, 0.15f, 1};

using kit::draw;
using kit::make;

// An anchor placed at `eye`, looking at `at`.
// A close-up from `eye` that shows `at` away from the middle of the screen, at (x, y) in fractions of
// the half-screen from the centre (x right, y up) of the garage camera's 40-degree 16:9 view: there
// the menu of the page leaves the picture free.
SceneObject& anchor(const std::string& name, Vec3 eye, Vec3 at, float x, float y) {
    const float t = std::tan(glm::radians(20.0f));
    const Vec3 seen = glm::normalize(Vec3(x * t * 16.0f / 9.0f, y * t, 1));
    return make(name, nullptr, eye, look_rotation(at - eye) * glm::inverse(look_rotation(seen)));
}

void build_room() {
    // Glowing panels need their own look: light added onto the picture.
    if (auto m = Material::get("garage_glow")) m->shader = "glow";
    SceneObject& room = make("Showroom");
    // The floor drawn a little under the turntable, which is what the buses stand on.
    SceneObject& floor = make("Floor", &room, {0, -0.04f, 0});
    draw(floor, MeshShape::Box, {60, 0.02f, 60}, kFloor);
    auto& ground = floor.add_component<BoxCollider>();
    ground.size = {60, 1, 60};
    ground.center = {0, -0.46f, 0};
    // Painted bays either side of the turntable.
    for (int side : {-1, 1})
        draw(make(side < 0 ? "BayLineL" : "BayLineR", &room, {side * 9.5f, -0.025f, -2}), MeshShape::Box,
             {0.15f, 0.01f, 26}, kTrim);

    draw(make("Turntable", &room, {0, -0.02f, -2}), MeshShape::Cylinder, {17, 0.04f, 17}, kTurntable);
    draw(make("TurntableRing", &room, {0, -0.025f, -2}), MeshShape::Cylinder, {17.6f, 0.03f, 17.6f}, kTrim);

    // Walls behind and beside the bus, a ceiling with light panels. The back wall has a long window
    // between the stripe and the sign, onto the country road outside (garage_scenery.h).
    draw(make("BackWall", &room, {0, 1.3f, -20}), MeshShape::Box, {44, 2.6f, 0.4f}, kWall);
    draw(make("BackWallTop", &room, {0, 9.2f, -20}), MeshShape::Box, {44, 5.6f, 0.4f}, kWall);
    for (int i = 0; i <= 4; ++i)
        draw(make("WindowPost", &room, {-21.0f + 10.5f * static_cast<float>(i), 4.5f, -19.9f}), MeshShape::Box,
             {0.35f, 3.8f, 0.5f}, lerp(kWall, Color{0, 0, 0, 1}, 0.3f));
    draw(make("WindowSill", &room, {0, 2.65f, -19.8f}), MeshShape::Box, {44, 0.12f, 0.6f}, kTrim);
    draw(make("SideWallL", &room, {-22, 6, 0}), MeshShape::Box, {0.4f, 12, 44}, kWall);
    draw(make("SideWallR", &room, {22, 6, 0}), MeshShape::Box, {0.4f, 12, 44}, kWall);
    draw(make("Ceiling", &room, {0, 12, 0}), MeshShape::Box, {44, 0.3f, 44},
         lerp(kWall, Color{0, 0, 0, 1}, 0.4f));
    draw(make("WallStripe", &room, {0, 2.2f, -19.75f}), MeshShape::Box, {44, 0.35f, 0.1f}, kTrim);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            draw(make("CeilingPanel", &room,
                      {-10.0f + 10.0f * static_cast<float>(i), 11.8f, -12.0f + 12.0f * j}),
                 MeshShape::Box, {6, 0.08f, 2}, {1, 0.95f, 0.85f, 0.6f}, "garage_glow");
    // Tool cabinets and tyre stacks along the walls.
    for (int i = 0; i < 4; ++i) {
        const float x = -16.0f + 4.5f * static_cast<float>(i);
        draw(make("Cabinet", &room, {x, 1, -19}), MeshShape::Box, {3.6f, 2, 1.2f}, {0.7f, 0.12f, 0.1f, 1});
        draw(make("CabinetTop", &room, {x, 2.03f, -19}), MeshShape::Box, {3.7f, 0.06f, 1.3f},
             {0.6f, 0.6f, 0.62f, 1});
    }
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            draw(make("Tyre", &room, {12.0f + 2.2f * static_cast<float>(i), 0.18f + 0.36f * k, -18.5f}),
                 MeshShape::Cylinder, {1.6f, 0.34f, 1.6f}, {0.08f, 0.08f, 0.09f, 1});

    // The garage's sign on the back wall.
    SceneObject& sign = make("Sign", &room, {0, 8, -19.7f});
    draw(sign, MeshShape::Box, {20, 2.6f, 0.1f}, {0.1f, 0.11f, 0.14f, 1});
    SceneObject& letters = make("SignText", &sign, {0, 0, 0.07f}, euler(0, 180, 0));
    draw(letters, MeshShape::Custom, Vec3(1), kTrim, "garage_glow");
    auto& words = letters.add_component<TextMesh>();
    words.text = "CITY BUS GARAGE";
    words.characterSize = 1.3f;
    words.maxWidth = 18;

    // Light: a soft key light from above the camera's side, and lamps over the turntable.
    SceneObject& sun = make("GarageLight", nullptr, {0, 0, 0}, euler(55, 200, 0));
    auto& key = sun.add_component<Light>();
    key.type = LightType::Directional;
    key.intensity = 0.9f;
    key.color = {1, 0.97f, 0.92f, 1};
    const Vec3 lamps[] = {{-7, 9, 4}, {7, 9, 4}, {0, 9, -10}};
    for (const Vec3& at : lamps) {
        SceneObject& l = make("Lamp", nullptr, at, look_rotation(Vec3(0, 0, -2) - at));
        auto& lamp = l.add_component<Light>();
        lamp.type = LightType::Spot;
        lamp.range = 30;
        lamp.spotAngle = 70;
        lamp.intensity = 1.2f;
        lamp.color = {1, 0.95f, 0.85f, 1};
    }
    SceneObject& environment = make("Environment");
    auto& rs = environment.add_component<RenderSettings>();
    rs.fog = false;
    rs.ambientLight = Color::rgba255(96, 100, 112);
}

// A standing figure with her feet at the object's origin.
void draw_companion(SceneObject& o) {
    const Color dress{0.9f, 0.3f, 0.55f, 1}, skin{0.87f, 0.7f, 0.56f, 1};
    draw(make("Legs", &o), MeshShape::Capsule, {0.3f, 0.9f, 0.26f}, lerp(dress, Color{0, 0, 0, 1}, 0.5f))
        .center = {0, 0.45f, 0};
    draw(make("Dress", &o), MeshShape::Capsule, {0.44f, 0.8f, 0.32f}, dress).center = {0, 1.15f, 0};
    draw(make("Head", &o), MeshShape::Sphere, Vec3(0.25f), skin).center = {0, 1.7f, 0};
    draw(make("Hair", &o), MeshShape::Sphere, {0.27f, 0.22f, 0.27f}, {0.3f, 0.18f, 0.1f, 1}).center = {
        0, 1.76f, -0.02f};
}

SceneObject& music(const char* name, const char* clip) {
    SceneObject& o = make(name);
    auto& a = o.add_component<AudioSource>();
    a.clip = clip;
    a.loop = true;
    a.playOnAwake = true;
    a.volume = 0.6f;
    return o;
}

}  // namespace

GarageShowroom build_garage_showroom() {
    GarageShowroom out;
    build_room();

    // The buses stand on the turntable, fronts together, facing the camera's side. The camera looks
    // past them at a point beside and below them, so the bus on show sits in the part of the screen
    // the menu leaves free (right of the side panel, above the bottom bar).
    SceneObject& pivot = make("CameraPivot", nullptr, {1.75f, -1.26f, -1.47f});
    out.camera_pivot = pivot;
    out.buses = build_buses();
    for (BusParts& bus : out.buses) {
        bus.root->set_tag("Untagged");
        bus.controller->runEngineAtAwake = false;
        bus.controller->canControl = false;
        bus.root->set_active(bus.number == 0);
    }

    // The camera: the vehicle kit's chase camera, following the pivot.
    SceneObject& camera = make("GarageCamera");
    camera.set_tag("MainCamera");
    auto& cam = camera.add_component<Camera>();
    cam.nearClipPlane = 0.2f;
    cam.farClipPlane = 200;
    cam.clearFlags = CameraClear::SolidColor;
    cam.clearColor = {0.1f, 0.11f, 0.13f, 1};
    camera.add_component<AudioListener>();
    auto& chase = camera.add_component<VehicleCamera>();
    chase.target = pivot;
    chase.tpsDistance = 14;
    // High enough that the start angle, which looks up a little, keeps the camera above the floor.
    chase.tpsHeight = 3.5f;
    chase.tpsPitch = 9;
    chase.tpsMinFov = chase.tpsMaxFov = 40;
    chase.tpsStartRotation = kGarageCameraStart;
    // The lowest orbit is the starting view, and the player may drag it up to look from above.
    chase.orbitMinY = kGarageCameraStart.x;
    chase.orbitMaxY = 28;
    out.camera = camera;
    out.vehicle_camera = chase;

    // Close-ups: the front plate, the front wheel on the door side, the spoiler from behind and above.
    // The plate left of the settings panel; the wheel and the spoiler above the shop bar, right of the
    // side panel.
    out.platecam =
        anchor("platecam", {1.1f, 1.1f, kBusFront + 3.2f}, {0, 0.6f, kBusFront + 0.1f}, -0.22f, -0.12f);
    out.wheelcam = anchor("wheelcam", {5.2f, 1.3f, 6.4f}, {1.1f, 0.55f, 3.4f}, 0.2f, 0.18f);
    out.spoilercam = anchor("spoilercam", {8, 8.5f, -16}, {0, 3.4f, -5.5f}, 0.2f, 0.18f);

    SceneObject& companion = make("Companion", nullptr, {3.4f, 0, 8.2f}, euler(0, 200, 0));
    draw_companion(companion);
    companion.set_active(false);
    out.companion = companion;

    out.gamemusic = music("GameMusic", "radio");
    out.girlmusic = music("GirlMusic", "garage_music");
    out.girlmusic->set_active(false);

    SceneObject& lights = make("PurchaseLights");
    for (int side : {-1, 1}) {
        const Vec3 at{side * 9.0f, 10, 9};
        SceneObject& l = make("Spot", &lights, at, look_rotation(Vec3(0, 1, 0) - at));
        auto& spot = l.add_component<Light>();
        spot.type = LightType::Spot;
        spot.range = 40;
        spot.spotAngle = 40;
        spot.intensity = 2.5f;
        spot.color = side < 0 ? Color{1, 0.85f, 0.3f, 1} : Color{0.5f, 0.8f, 1, 1};
    }
    draw(make("Glow", &lights, {0, 0.02f, -2}), MeshShape::Cylinder, {18.2f, 0.02f, 18.2f},
         {1, 0.8f, 0.2f, 0.5f}, "garage_glow");
    lights.set_active(false);
    out.purchase_lights = lights;
    return out;
}

}  // namespace citybus
