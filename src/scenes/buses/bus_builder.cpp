#include "scenes/buses/bus_builder.h"

#include "platform/physics/box_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "scenes/buses/bus_tuning.h"
#include "scenes/buses/door_visual.h"
#include "scenes/buses/wheel_visual.h"
#include "scenes/city/city_layout.h"
#include "scenes/object_kit.h"

namespace citybus {

namespace {

struct BusModel {
    const char* label;
    float rear;    // z of the rear bumper
    float height;  // of the roof
    float mass;
    Color paint, trim;
    std::vector<float> axles;  // z of each axle, front first; the second drives
    int rear_right_axle;       // the axle whose right wheel dips with the rear door
    float rear_door;           // z of the rear door's middle
    float fuel_sweep;          // degrees the dashboard's fuel needle turns from empty to full
    enum Style { City, Articulated, Midi, Decker, Coach } style;
};

const BusModel kModels[kBusCount] = {
    {"city bus",
     -6.0f,
     3.1f,
     12000,
     {0.96f, 0.76f, 0.1f, 1},
     {0.95f, 0.95f, 0.92f, 1},
     {3.4f, -2.6f},
     1,
     -0.6f,
     180,
     BusModel::City},
    {"articulated bus",
     kBusLongestRear,
     3.1f,
     17000,
     {0.84f, 0.16f, 0.15f, 1},
     {0.93f, 0.93f, 0.9f, 1},
     {3.4f, -2.4f, -8.2f},
     2,
     -6.2f,
     180,
     BusModel::Articulated},
    {"midi bus",
     kBusShortestRear,
     2.9f,
     8500,
     {0.2f, 0.58f, 0.36f, 1},
     {0.92f, 0.92f, 0.88f, 1},
     {3.4f, -1.4f},
     1,
     0.9f,
     150,
     BusModel::Midi},
    {"double-decker",
     -5.0f,
     4.3f,
     13500,
     {0.78f, 0.1f, 0.12f, 1},
     {0.96f, 0.9f, 0.75f, 1},
     {3.4f, -2.6f},
     1,
     -0.6f,
     120,
     BusModel::Decker},
    {"coach",
     -7.0f,
     3.6f,
     15000,
     {0.12f, 0.18f, 0.42f, 1},
     {0.78f, 0.8f, 0.84f, 1},
     {3.4f, -3.0f, -4.4f},
     1,
     -1.2f,
     240,
     BusModel::Coach},
};

constexpr float kTrack = 1.05f;      // wheel centre from the centre line
constexpr float kWheelTop = 0.715f;  // top of the suspension: the origin rests on the road
constexpr float kWheelRadius = 0.5f;
constexpr float kSuspension = 0.3f;
constexpr float kFloor = 0.75f;  // low floor
constexpr float kBodyBottom = 0.45f;
const Color kGlass{0.16f, 0.22f, 0.28f, 1};
const Color kBlack{0.07f, 0.07f, 0.08f, 1};
const Color kTyre{0.09f, 0.09f, 0.1f, 1};
const Color kSeat{0.2f, 0.28f, 0.55f, 1};
const Color kClothes[] = {{0.8f, 0.2f, 0.2f, 1},  {0.2f, 0.4f, 0.8f, 1},    {0.25f, 0.6f, 0.3f, 1},
                          {0.85f, 0.7f, 0.2f, 1}, {0.5f, 0.3f, 0.6f, 1},    {0.9f, 0.5f, 0.2f, 1},
                          {0.3f, 0.3f, 0.35f, 1}, {0.85f, 0.85f, 0.85f, 1}, {0.55f, 0.35f, 0.2f, 1}};
const Color kSkin{0.87f, 0.7f, 0.56f, 1};

using kit::child;

MeshRenderer& shape(SceneObject& o, MeshShape s, Vec3 size, Color color, Vec3 center = Vec3(0)) {
    auto& r = o.add_component<MeshRenderer>();
    r.shape = s;
    r.size = size;
    r.color = color;
    r.center = center;
    return r;
}

SceneObject& part(SceneObject& parent, const std::string& name, MeshShape s, Vec3 at, Vec3 size,
                  Color color) {
    SceneObject& o = child(parent, name, at);
    shape(o, s, size, color);
    return o;
}

AudioSource& sound(SceneObject& parent, const std::string& name, Vec3 at, const std::string& clip,
                   bool loop) {
    SceneObject& o = child(parent, name, at);
    auto& a = o.add_component<AudioSource>();
    a.clip = clip;
    a.loop = loop;
    a.volume = loop ? 0 : 1;
    return a;
}

// A seated figure: legs on the seat, body and head above.
SceneObject& seated_figure(SceneObject& parent, const std::string& name, Vec3 seat, Color clothes) {
    SceneObject& f = child(parent, name, seat);
    shape(f, MeshShape::Capsule, {0.44f, 0.95f, 0.44f}, clothes, {0, 0.55f, 0});
    part(f, "Head", MeshShape::Sphere, {0, 1.2f, 0}, Vec3(0.26f), kSkin);
    part(f, "Legs", MeshShape::Box, {0, 0.05f, 0.25f}, {0.38f, 0.16f, 0.5f}, lerp(clothes, kBlack, 0.5f));
    return f;
}

// Seats in rows down both sides of the aisle, front first, none where the rear door opens; the first
// right-hand one is the companion's. The top of each seat cushion.
std::vector<Vec3> seat_positions(const BusModel& s) {
    std::vector<Vec3> out;
    for (float z = 2.2f; z > s.rear + 0.7f; z -= 0.8f)
        for (int side : {1, -1}) {
            if (side > 0 && std::abs(z - s.rear_door) < 0.9f) continue;
            out.push_back({side * 0.62f, kFloor + 0.6f, z});
        }
    return out;
}

void body_model(SceneObject& model, const BusModel& s, const std::string& paint) {
    const float length = kBusFront - s.rear, mid = (kBusFront + s.rear) / 2, h = s.height;
    SceneObject& body = part(model, "Body", MeshShape::Box, {0, (kBodyBottom + h) / 2, mid},
                             {2.55f, h - kBodyBottom, length}, Color::white());
    body.get_component<MeshRenderer>()->material = paint;

    auto band = [&](const std::string& name, float y0, float y1, float z0, float z1) {
        part(model, name, MeshShape::Box, {0, (y0 + y1) / 2, (z0 + z1) / 2}, {2.57f, y1 - y0, z1 - z0},
             kGlass);
    };
    if (s.style == BusModel::Decker) {
        band("WindowsLower", 1.35f, 2.25f, s.rear + 0.6f, kBusFront - 1.2f);
        band("WindowsUpper", 2.75f, h - 0.35f, s.rear + 0.5f, kBusFront - 0.4f);
        part(model, "Stripe", MeshShape::Box, {0, 2.5f, mid}, {2.58f, 0.18f, length - 0.1f}, s.trim);
    } else {
        band("Windows", 1.35f, h - 0.4f, s.rear + 0.7f, kBusFront - 1.2f);
    }
    if (s.style == BusModel::Coach)
        part(model, "Stripe", MeshShape::Box, {0, 0.95f, mid}, {2.58f, 0.25f, length - 0.2f}, s.trim);
    if (s.style == BusModel::Articulated)
        part(model, "Bellows", MeshShape::Box, {0, (kBodyBottom + h) / 2 + 0.05f, -4.0f},
             {2.6f, h - 0.5f, 0.9f}, kBlack);
    // The windscreen reaches back past the driver's seat: the cab view's eye sits inside it, where a
    // box shows none of its faces, so the driver looks out through it while from outside it is glass.
    const float glass_back = kFrontDoorZ - 0.6f;
    part(model, "Windscreen", MeshShape::Box, {0, (1.05f + h - 0.25f) / 2, (glass_back + kBusFront + 0.02f) / 2},
         {2.35f, h - 1.3f, kBusFront + 0.02f - glass_back}, kGlass);
    part(model, "RearWindow", MeshShape::Box, {0, (1.5f + h - 0.4f) / 2, s.rear + 0.02f},
         {2.2f, h - 1.9f, 0.06f}, kGlass);
    part(model, "Roof", MeshShape::Box, {0, h + 0.06f, mid}, {2.35f, 0.12f, length - 0.8f}, s.trim);
    part(model, "BumperFront", MeshShape::Box, {0, 0.55f, kBusFront + 0.03f}, {2.5f, 0.3f, 0.12f}, kBlack);
    part(model, "BumperRear", MeshShape::Box, {0, 0.55f, s.rear - 0.03f}, {2.5f, 0.3f, 0.12f}, kBlack);
    part(model, "DestinationSign", MeshShape::Box, {0, h - 0.28f, kBusFront + 0.01f}, {1.6f, 0.3f, 0.05f},
         {1, 0.62f, 0.1f, 1});
    // The sign's housing: from the cab a dark band at the top of the windscreen, not the sign's back.
    part(model, "SignHousing", MeshShape::Box, {0, h - 0.28f, kBusFront - 0.08f}, {1.7f, 0.34f, 0.08f},
         kBlack);
    for (int side : {-1, 1}) {
        part(model, side < 0 ? "LampL" : "LampR", MeshShape::Box, {side * 0.9f, 0.85f, kBusFront + 0.03f},
             {0.4f, 0.18f, 0.06f}, {1, 1, 0.9f, 1});
        part(model, side < 0 ? "TailLampL" : "TailLampR", MeshShape::Box,
             {side * 0.95f, 1.0f, s.rear - 0.03f}, {0.25f, 0.4f, 0.06f}, {0.8f, 0.05f, 0.05f, 1});
        part(model, side < 0 ? "MirrorL" : "MirrorR", MeshShape::Box, {side * 1.42f, 2.0f, kBusFront - 0.2f},
             {0.08f, 0.4f, 0.25f}, kBlack);
    }
    // Seats down both sides of the aisle.
    SceneObject& seats = child(model, "Seats", {0, 0, 0});
    for (Vec3 at : seat_positions(s))
        part(seats, "Seat", MeshShape::Box, at - Vec3(0, 0.3f, 0), {0.9f, 0.6f, 0.5f}, kSeat);
}

}  // namespace

float bus_length(int number) { return kBusFront - kModels[number].rear; }

BusParts build_bus(int number, SceneObject* parent) {
    const BusModel& s = kModels[number];
    const float length = kBusFront - s.rear, mid = (kBusFront + s.rear) / 2;
    BusParts p;
    p.number = number;
    SceneObject& root = engine().create_object("Bus" + std::to_string(number), parent);
    root.set_tag("Player");
    p.root = root;

    // The garage's colour picker recolours this material; it keeps the colour the player chose.
    p.paint = "bus_paint_" + std::to_string(number);
    if (!Material::find(p.paint)) Material::get(p.paint)->color = s.paint;

    auto& body = root.add_component<Rigidbody>();
    body.mass = s.mass;
    // Low, as the axles and the engine sit low, so a bus stands firm; over the middle of its axles, so
    // every wheel carries the same load and the bus stands level.
    float axle_mid = 0;
    for (float z : s.axles) axle_mid += z / static_cast<float>(s.axles.size());
    body.centerOfMass = {0, s.style == BusModel::Decker ? 0.95f : 0.85f, axle_mid};
    body.angularDrag = 0.05f;
    p.body = body;

    SceneObject& carcol = child(root, "carcol", {0, (0.5f + s.height) / 2, mid});
    carcol.add_component<BoxCollider>().size = {2.5f, s.height - 0.5f, length};
    p.carcol = carcol;

    auto& animator = root.add_component<Animator>();
    animator.controller = "bus";
    animator.applyRootMotion = false;
    p.animator = animator;

    SceneObject& model = child(root, "Model", {0, 0, 0});
    body_model(model, s, p.paint);

    // Wheels: the colliders ride with the body, the meshes follow the colliders' poses.
    const int wheels = 2 * static_cast<int>(s.axles.size());
    const float share = s.mass * 9.81f / static_cast<float>(wheels);
    const float spring = share / 0.085f;  // 8.5 cm down at rest
    for (size_t axle = 0; axle < s.axles.size(); ++axle) {
        for (int side : {-1, 1}) {
            const std::string tag = std::to_string(axle) + (side < 0 ? "L" : "R");
            SceneObject& w = child(root, "Wheel" + tag, {side * kTrack, kWheelTop, s.axles[axle]});
            auto& wc = w.add_component<WheelCollider>();
            wc.radius = kWheelRadius;
            wc.suspensionDistance = kSuspension;
            wc.spring = spring;
            wc.damper = spring * 0.086f;
            // A third axle trails behind the driven one and slides round corners, as a self-steering
            // tag axle does, so a long bus turns about its driven axle.
            if (axle >= 2) wc.frictionSlip = 0.25f;
            p.wheels.push_back(wc);

            SceneObject& mesh =
                child(root, "WheelMesh" + tag, {side * kTrack, kWheelTop - kSuspension, s.axles[axle]});
            mesh.add_component<WheelVisual>().wheel = wc;
            SceneObject& tyre = child(mesh, "Tyre", {0, 0, 0}, euler(0, 0, 90));
            shape(tyre, MeshShape::Cylinder, {2 * kWheelRadius, 0.32f, 2 * kWheelRadius}, kTyre);
            p.wheel_meshes.push_back(mesh);
        }
    }
    p.wheel_front_right = p.wheels[1];
    p.wheel_rear_right = p.wheels[2 * s.rear_right_axle + 1];

    auto& vc = root.add_component<VehicleController>();
    vc.frontWheels = {p.wheels[0], p.wheels[1]};
    vc.rearWheels = {p.wheels[2], p.wheels[3]};
    vc.hoodCameraPoint = {-0.6f, 2.25f, kFrontDoorZ};
    vc.hitchPoint = {0, 0.9f, s.rear - 0.3f};
    vc.maxEngineTorque = 1100 * s.mass / 12000;
    vc.maxspeed = s.style == BusModel::Coach ? 100 : 90;
    p.controller = vc;

    // Doors on the right, the kerb side.
    const float door_h = s.height - kBodyBottom - 0.55f;
    p.front_door_leaf =
        part(root, "FrontDoorLeaf", MeshShape::Box, {1.285f, kBodyBottom + 0.1f + door_h / 2, kFrontDoorZ},
             {0.05f, door_h, 1.1f}, lerp(kGlass, kBlack, 0.3f));
    p.rear_door_leaf =
        part(root, "RearDoorLeaf", MeshShape::Box, {1.285f, kBodyBottom + 0.1f + door_h / 2, s.rear_door},
             {0.05f, door_h, 1.1f}, lerp(kGlass, kBlack, 0.3f));
    for (const Ref<SceneObject>& leaf : {p.front_door_leaf, p.rear_door_leaf})
        leaf->add_component<DoorVisual>().animator = p.animator;

    // The front-door trigger reaches from inside the door out over the kerb onto the sidewalk, so a
    // passenger walking to the door steps into it.
    SceneObject& front_door = child(root, "FrontDoor", {1.3f, 0, kFrontDoorZ});
    front_door.set_tag("frontdoor");
    auto& door_volume = front_door.add_component<BoxCollider>();
    door_volume.isTrigger = true;
    door_volume.size = {1.9f, 2.4f, 1.4f};
    door_volume.center = {0.55f, 1.3f, 0};
    p.front_door = front_door;
    SceneObject& front_look = child(root, "FrontLook", {0.2f, kFloor, kFrontDoorZ});
    front_look.set_tag("frontlook");
    p.front_look = front_look;
    SceneObject& rear_door = child(root, "RearDoor", {kStopKerbOffset + 0.6f, 0.15f, s.rear_door});
    rear_door.set_tag("reardoor");
    p.rear_door = rear_door;
    SceneObject& rear_look = child(root, "RearLook", {kStopKerbOffset + 5.0f, 0.15f, s.rear_door - 2.0f});
    rear_look.set_tag("rearlook");
    p.rear_look = rear_look;

    // Filler caps low on both flanks near the back.
    p.fuel_cap =
        part(root, "FuelCap", MeshShape::Box, {-1.29f, 1.0f, s.rear + 1.6f}, {0.05f, 0.3f, 0.3f}, kBlack);
    p.fuel_cap->set_tag("fuelcube");
    p.fuel_cap2 =
        part(root, "FuelCap2", MeshShape::Box, {1.29f, 1.0f, s.rear + 1.6f}, {0.05f, 0.3f, 0.3f}, kBlack);
    p.fuel_cap2->set_tag("fuelcube2");

    // The dashboard ahead of the wheel; the fuel gauge faces the driver left of the wheel, where the
    // cab view sees it, with its lamp above.
    part(root, "Dashboard", MeshShape::Box, {-0.5f, 1.78f, kBusFront - 0.28f}, {1.4f, 0.3f, 0.4f}, kBlack);
    SceneObject& gauge = part(root, "FuelGauge", MeshShape::Cylinder, {-1.05f, 2.02f, kBusFront - 0.4f},
                              {0.18f, 0.02f, 0.18f}, {0.92f, 0.92f, 0.88f, 1});
    gauge.set_local_rotation(euler(90, 0, 0));
    SceneObject& needle = child(root, "FuelNeedle", {-1.05f, 2.02f, kBusFront - 0.415f});
    shape(needle, MeshShape::Box, {0.08f, 0.012f, 0.006f}, {0.85f, 0.1f, 0.05f, 1}, {-0.04f, 0, 0});
    p.fuel_needle = needle;
    p.fuel_lamp = part(root, "FuelLamp", MeshShape::Box, {-1.05f, 2.15f, kBusFront - 0.41f},
                       {0.05f, 0.05f, 0.01f}, {1, 0.45f, 0, 1});
    p.fuel_sweep = s.fuel_sweep;

    SceneObject& navigator = child(root, "Navigator", {0, 0, 0});
    navigator.set_tag("navigator");
    p.agent = navigator.add_component<NavMeshAgent>();
    p.navigator = navigator;

    // The cab: the driver sits front left, behind the wheel.
    SceneObject& driver = child(root, "Driver", {-0.6f, kFloor + 0.45f, kBusFront - 1.25f});
    shape(driver, MeshShape::Capsule, {0.46f, 1.0f, 0.46f}, {0.2f, 0.25f, 0.4f, 1}, {0, 0.55f, 0});
    part(driver, "Head", MeshShape::Sphere, {0, 1.25f, 0.05f}, Vec3(0.27f), kSkin);
    part(driver, "ArmL", MeshShape::Box, {-0.2f, 0.75f, 0.3f}, {0.1f, 0.1f, 0.5f}, {0.2f, 0.25f, 0.4f, 1});
    part(driver, "ArmR", MeshShape::Box, {0.2f, 0.75f, 0.3f}, {0.1f, 0.1f, 0.5f}, {0.2f, 0.25f, 0.4f, 1});
    auto& driver_animator = driver.add_component<Animator>();
    driver_animator.controller = "driver";
    driver_animator.applyRootMotion = false;
    p.driver = driver;
    p.driver_animator = driver_animator;
    p.steering_wheel = part(root, "SteeringWheel", MeshShape::Cylinder,
                            {-0.6f, kFloor + 1.05f, kBusFront - 0.6f}, {0.5f, 0.05f, 0.5f}, kBlack);
    p.steering_wheel->set_local_rotation(euler(-60, 0, 0));
    p.hood_camera = child(root, "HoodCamera", vc.hoodCameraPoint);

    // The front seat on the door side is the companion's; the passengers fill the seats behind.
    SceneObject& companion = seated_figure(root, "Companion", seat_positions(s)[0], {0.9f, 0.3f, 0.55f, 1});
    auto& companion_animator = companion.add_component<Animator>();
    companion_animator.controller = "companion";
    companion_animator.applyRootMotion = false;
    p.companion_voice = companion.add_component<AudioSource>();
    companion.set_active(false);
    p.companion = companion;
    p.companion_animator = companion_animator;
    SceneObject& cabin = child(root, "Passengers", {0, 0, 0});
    const std::vector<Vec3> seats = seat_positions(s);
    const float upper = s.style == BusModel::Decker ? 1.9f : 0;
    for (size_t i = 1; i < seats.size() && p.passengers.size() < 12; ++i) {
        const int index = static_cast<int>(p.passengers.size());
        const Vec3 at = seats[i] + Vec3(0, index % 3 == 2 ? upper : 0, 0);
        SceneObject& f = seated_figure(cabin, "Passenger" + std::to_string(index), at,
                                       kClothes[index % std::size(kClothes)]);
        f.set_active(false);
        p.passengers.push_back(f);
    }

    SceneObject& lights = child(root, "Headlights", {0, 0, 0});
    for (int side : {-1, 1}) {
        SceneObject& l = child(lights, side < 0 ? "HeadlightL" : "HeadlightR",
                               {side * 0.9f, 0.85f, kBusFront + 0.1f}, euler(6, 0, 0));
        auto& light = l.add_component<Light>();
        light.type = LightType::Spot;
        light.range = 45;
        light.spotAngle = 55;
        light.intensity = 1.6f;
        light.color = {1, 0.96f, 0.85f, 1};
        p.headlight_lights.push_back(light);
    }
    lights.set_active(false);
    p.headlights = lights;

    p.engine_sound = sound(root, "EngineSound", {0, 1.0f, s.rear + 1.2f}, "engine", true);
    p.engine_high_off = sound(root, "EngineHighOff", {0, 1.0f, s.rear + 1.2f}, "engine_high_off", true);
    p.door_open_sound = sound(root, "DoorOpenSound", {1.2f, 1.5f, kFrontDoorZ}, "door_open", false);
    p.door_close_sound = sound(root, "DoorCloseSound", {1.2f, 1.5f, kFrontDoorZ}, "door_close", false);
    vc.engineSound = p.engine_sound;
    vc.engineSoundHighOff = p.engine_high_off;

    build_bus_tuning(p, s.height, s.rear);
    return p;
}

std::vector<BusParts> build_buses(SceneObject* parent) {
    std::vector<BusParts> buses;
    for (int n = 0; n < kBusCount; ++n) buses.push_back(build_bus(n, parent));
    return buses;
}

}  // namespace citybus
