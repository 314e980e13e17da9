/*
 * Turns a CityLayout into scene objects, spread over several frames by a coroutine. build_city
 * lays the ground, roads and sidewalks first, then buildings, lamps and trees, then the mission
 * locations, fuel stations and level props, and records in CityParts what has to be found later.
 * The small builders each place one kind of thing from the same steps: create an object at a world
 * or local pose, draw primitives on it and, where it should block or detect something, add a
 * collider. Between yields the city is only partly there, so CityParts is complete only after the
 * last step.
 */
#include "scenes/city/city_builder.h"

#include <memory>

#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "scenes/object_kit.h"

namespace citybus {

namespace {

// Objects made between two yields: a step of a frame or so on a phone.
constexpr int kObjectsPerStep = 300;

const Color kPole{0.3f, 0.32f, 0.34f, 1};
const Color kTrunk{0.38f, 0.26f, 0.16f, 1};
const Color kLeaves{0.2f, 0.45f, 0.18f, 1};
const Color kOrange{0.98f, 0.45f, 0.05f, 1};
const Color kWhite{0.95f, 0.95f, 0.95f, 1};
const Color kRed{0.8f, 0.1f, 0.08f, 1};
const Color kDark{0.1f, 0.1f, 0.11f, 1};
const Color kGlass{0.25f, 0.32f, 0.4f, 1};
// Indexed by a prop's variant modulo the array's size, so colours can be added or removed here
// without touching the layout.
const Color kCars[] = {{0.75f, 0.1f, 0.1f, 1},   {0.15f, 0.3f, 0.7f, 1},  {0.9f, 0.9f, 0.9f, 1},
                       {0.12f, 0.12f, 0.12f, 1}, {0.6f, 0.62f, 0.65f, 1}, {0.2f, 0.5f, 0.25f, 1},
                       {0.85f, 0.7f, 0.15f, 1},  {0.45f, 0.2f, 0.1f, 1}};

// The pose is in world space even though the object gets a parent, so layout coordinates can be
// passed straight in at any depth. The default rotation is the identity, w first.
SceneObject& object_at(SceneObject& parent, const std::string& name, const Vec3& world,
                       const Quat& rotation = {1, 0, 0, 0}) {
    SceneObject& o = engine().create_object(name, &parent);
    o.set_pose(world, rotation);
    return o;
}

// Unlike object_at, the pose is relative to the parent, so details such as roofs and signs turn
// with the thing they belong to.
SceneObject& local_child(SceneObject& parent, const std::string& name, const Vec3& local,
                         const Quat& rotation = {1, 0, 0, 0}) {
    SceneObject& o = engine().create_object(name, &parent);
    o.set_local_position(local);
    o.set_local_rotation(rotation);
    return o;
}

using kit::draw;

// `center` is in the object's own space. A collider does not follow the offset given to draw, so a
// shape drawn off its origin needs the same offset repeated here.
BoxCollider& solid(SceneObject& o, const Vec3& size, const Vec3& center = Vec3(0), bool trigger = false) {
    auto& c = o.add_component<BoxCollider>();
    c.size = size;
    c.center = center;
    c.isTrigger = trigger;
    return c;
}

// A box standing on its object's origin, drawn and solid.
SceneObject& block_at(SceneObject& parent, const std::string& name, const Vec3& base, const Quat& rotation,
                      const Vec3& size, const Color& color) {
    // `base` is the middle of the underside. Shape and collider are both raised by half the
    // height: a 1.8 m pump gets its centre at 0.9 m and stands on the base point.
    SceneObject& o = object_at(parent, name, base, rotation);
    draw(o, MeshShape::Box, size, color, {0, size.y / 2, 0});
    solid(o, size, {0, size.y / 2, 0});
    return o;
}

// The object keeps its parent's origin, so the vertices are used as they come. The drawn mesh and
// the collider each get their own copy of the data; `collide` is false for the road markings,
// which are only drawn.
SceneObject& surface(SceneObject& parent, const std::string& name, const SurfaceMesh& m, bool collide) {
    SceneObject& o = engine().create_object(name, &parent);
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = m.vertices;
    mesh->colors = m.colors;
    mesh->indices.assign(m.triangles.begin(), m.triangles.end());
    auto& r = draw(o, MeshShape::Custom, Vec3(1), Color::white());
    r.mesh = std::move(mesh);
    if (collide) o.add_component<MeshCollider>().set_mesh(m.vertices, m.triangles);
    return o;
}

// Flat ground just under the roads, cut into squares so no triangle is kilometres long.
SceneObject& ground(SceneObject& parent, const CityMap& map) {
    // One large plane is drawn at -0.03 m, while the separate collision grid lies at -0.02 m. Both
    // stay below zero so that roads at ground level are not hidden by them.
    SceneObject& g = engine().create_object("Ground", &parent);
    const Vec2 lo = map.ground_min, hi = map.ground_max, mid = (lo + hi) * 0.5f;
    draw(g, MeshShape::Plane, {hi.x - lo.x, 1, hi.y - lo.y}, {0.3f, 0.45f, 0.24f, 1}, {mid.x, -0.03f, mid.y});
    std::vector<Vec3> v;
    std::vector<int> t;
    // Rounding up keeps each square at most 80 m wide: 1000 m gives 12.5, so 13 squares of about
    // 77 m. The minimum of 1 avoids a division by zero on an empty extent.
    const int nx = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / 80))),
              nz = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / 80)));
    // Vertices go row by row along x, one more per row than there are squares. The float extent is
    // multiplied before dividing by nx or nz, which keeps the division out of integer arithmetic.
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x)
            v.push_back({lo.x + (hi.x - lo.x) * x / nx, -0.02f, lo.y + (hi.y - lo.y) * z / nz});
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            // A row holds nx + 1 vertices. With nx = 13, square x = 2, z = 1 starts at 16 and has
            // the corners 16, 17, 30 and 31; both triangles are wound so that their normals point
            // up.
            int i = z * (nx + 1) + x;
            t.insert(t.end(), {i, i + nx + 1, i + 1, i + 1, i + nx + 1, i + nx + 2});
        }
    g.add_component<MeshCollider>().set_mesh(std::move(v), std::move(t));
    return g;
}

// b.center is used as the base point, so it has to lie at the foot of the building. The roof block
// is inset 0.6 m on each side but stays at least 1 m wide, and has no collider.
void building(SceneObject& parent, const BuildingLayout& b, int i) {
    SceneObject& o =
        block_at(parent, "Building" + std::to_string(i), b.center, {1, 0, 0, 0}, b.size, b.color);
    draw(local_child(o, "Roof", {0, b.size.y + 0.3f, 0}), MeshShape::Box,
         {std::max(1.0f, b.size.x - 1.2f), 0.6f, std::max(1.0f, b.size.z - 1.2f)}, b.roof);
}

// The head is 3.2 m long and centred 1.6 m out, so it reaches from the pole along local +z; the
// layout's rotation decides which way it hangs. Only the pole is solid.
void lamp(SceneObject& parent, const LampLayout& l) {
    SceneObject& o = object_at(parent, "Lamp", l.position, l.rotation);
    draw(o, MeshShape::Cylinder, {0.16f, 6.5f, 0.16f}, kPole, {0, 3.25f, 0});
    solid(o, {0.25f, 6.5f, 0.25f}, {0, 3.25f, 0});
    draw(local_child(o, "LampHead", {0, 6.45f, 1.6f}), MeshShape::Box, {0.35f, 0.14f, 3.2f},
         {0.95f, 0.92f, 0.7f, 1});
}

// The trunk takes 55% of the height and alone is solid. The crown sinks into it: height 6 and
// crown 2 give a 3.3 m trunk and a sphere centred at 4.5 m, reaching down to 2.5 m.
void tree(SceneObject& parent, const TreeLayout& t) {
    SceneObject& o = object_at(parent, "Tree", t.position);
    draw(o, MeshShape::Cylinder, {0.35f, t.height * 0.55f, 0.35f}, kTrunk, {0, t.height * 0.275f, 0});
    solid(o, {0.4f, t.height * 0.55f, 0.4f}, {0, t.height * 0.275f, 0});
    draw(local_child(o, "Crown", {0, t.height * 0.55f + t.crown * 0.6f, 0}), MeshShape::Sphere,
         Vec3(t.crown * 2), kLeaves);
}

void bus_stop(SceneObject& parent, const LocationLayout& L) {
    SceneObject& stop = engine().create_object("BusStop" + std::to_string(L.number), &parent);
    // The layout gives the box's centre, but the parts below are measured from the floor. Half the
    // height is taken off along world y, which fits a shelter that is only turned about the
    // vertical.
    const Vec3 base = L.shelter.center - Vec3(0, L.shelter.size.y / 2, 0);
    SceneObject& shelter = object_at(stop, "Shelter", base, L.shelter.rotation);
    // One box fills the whole shelter, so its inside is blocked too; the back, roof and bench are
    // only drawn.
    solid(shelter, L.shelter.size, {0, L.shelter.size.y / 2, 0});
    draw(local_child(shelter, "Back", {0.6f, 1.2f, 0}), MeshShape::Box, {0.08f, 2.2f, L.shelter.size.z},
         kGlass);
    draw(local_child(shelter, "Roof", {0, L.shelter.size.y, 0}), MeshShape::Box,
         {L.shelter.size.x + 0.3f, 0.12f, L.shelter.size.z + 0.3f}, {0.2f, 0.35f, 0.6f, 1});
    draw(local_child(shelter, "Bench", {0.2f, 0.45f, 0}), MeshShape::Box, {0.5f, 0.08f, L.shelter.size.z - 1},
         kPole);
    SceneObject& sign = object_at(stop, "Sign", L.sign_position, L.stop_rotation);
    draw(sign, MeshShape::Cylinder, {0.1f, 2.8f, 0.1f}, kPole, {0, 1.4f, 0});
    solid(sign, {0.15f, 2.8f, 0.15f}, {0, 1.4f, 0});
    draw(local_child(sign, "Plate", {0, 2.6f, 0}), MeshShape::Box, {0.05f, 0.5f, 0.6f},
         {0.1f, 0.45f, 0.2f, 1});
}

// Fills `out` with the objects that refuelling needs to find. Fixed scenery goes under
// "Structure", while the bay triggers with their hoses and nozzles go under "Points".
void fuel_station(SceneObject& parent, const FuelLayout& F, FuelStationParts& out) {
    SceneObject& root = engine().create_object("FuelStation" + F.id, &parent);
    out.root = root;
    SceneObject& area = object_at(root, "Area", F.area.center, F.area.rotation);
    // A trigger centred on its object, since the layout's centre is used directly as the position
    // and needs no half-height offset.
    solid(area, F.area.size, Vec3(0), true);
    out.area = area;

    SceneObject& structure = engine().create_object("Structure", &root);
    for (size_t i = 0; i < F.islands.size(); ++i) {
        const OrientedBox& b = F.islands[i];
        block_at(structure, "Island" + std::to_string(i), b.center - Vec3(0, b.size.y / 2, 0), b.rotation,
                 b.size, {0.7f, 0.7f, 0.68f, 1});
    }
    for (const OrientedBox& b : F.pillars)
        block_at(structure, "Pillar", b.center - Vec3(0, b.size.y / 2, 0), b.rotation, b.size, kWhite);
    // The canopy hangs from its centre rather than standing on a base, so block_at does not suit
    // it. It gets no collider; the pillars do.
    SceneObject& canopy = object_at(structure, "Canopy", F.canopy.center, F.canopy.rotation);
    draw(canopy, MeshShape::Box, F.canopy.size, kWhite);
    draw(local_child(canopy, "Fascia", {0, -0.15f, 0}), MeshShape::Box,
         {F.canopy.size.x + 0.1f, 0.35f, F.canopy.size.z + 0.1f}, {0.1f, 0.55f, 0.25f, 1});
    SceneObject& kiosk = block_at(structure, "Kiosk", F.kiosk.center - Vec3(0, F.kiosk.size.y / 2, 0),
                                  F.kiosk.rotation, F.kiosk.size, {0.9f, 0.88f, 0.82f, 1});
    draw(local_child(kiosk, "Sign", {0, F.kiosk.size.y + 0.4f, 0}), MeshShape::Box,
         {F.kiosk.size.x, 0.8f, 0.2f}, {0.1f, 0.55f, 0.25f, 1});

    SceneObject& points = engine().create_object("Points", &root);
    out.points = points;
    for (size_t k = 0; k < F.bays.size(); ++k) {
        const FuelBayLayout& B = F.bays[k];
        FuelBayParts parts;
        // The pump belongs to the structure, not to its bay, so `parts` is what ties the two
        // together. Bays keep the layout's order in out.bays.
        SceneObject& pump = block_at(structure, "Pump" + std::to_string(k), B.pump_position, B.pump_rotation,
                                     {0.9f, 1.8f, 0.6f}, {0.85f, 0.15f, 0.1f, 1});
        parts.pump = pump;
        SceneObject& bay = object_at(points, "Bay" + std::to_string(k), B.trigger.center, B.trigger.rotation);
        solid(bay, B.trigger.size, Vec3(0), true);
        parts.bay = bay;
        // The hose hangs from the pump's top in a loop down to the nozzle on its hook.
        const Vec3 top = B.pump_position + Vec3(0, 1.75f, 0);
        SceneObject& hose = object_at(bay, "Hose", top);
        parts.hose = hose;
        constexpr int kSegments = 6;
        // t runs from 0 at the pump's top to 1 at the nozzle, and the sine adds a sag of up to 0.6
        // m that vanishes at both ends. For i = 2, t is 0.4 and the bead hangs about 0.57 m below
        // the straight line. hose_parts keeps this order. Dividing by kSegments - 1 needs at least
        // two segments.
        for (int i = 0; i < kSegments; ++i) {
            const float t = static_cast<float>(i) / (kSegments - 1);
            Vec3 p = glm::mix(top, B.nozzle_rest, t) - Vec3(0, 0.6f * std::sin(t * 3.14159f), 0);
            SceneObject& seg = object_at(hose, "HoseSeg" + std::to_string(i), p);
            draw(seg, MeshShape::Sphere, Vec3(0.09f), kDark);
            parts.hose_parts.push_back(seg);
        }
        SceneObject& rest = object_at(bay, "NozzleRest", B.nozzle_rest, B.pump_rotation);
        draw(rest, MeshShape::Box, {0.08f, 0.12f, 0.2f}, kDark);
        parts.nozzle_rest = rest;
        // Slightly deeper than the pump, 0.62 m against 0.6 m, so the lit strip shows on both
        // faces instead of being buried in it. It starts switched off.
        SceneObject& running =
            object_at(bay, "PumpRunning", B.pump_position + Vec3(0, 1.5f, 0), B.pump_rotation);
        draw(running, MeshShape::Box, {0.5f, 0.2f, 0.62f}, {0.2f, 1, 0.3f, 1});
        running.set_active(false);
        parts.pump_running = running;
        out.bays.push_back(std::move(parts));
    }
}

// The cylinder's axis is turned from vertical to lie across the car, and its centre sits one
// radius up so the tyre touches the ground. These wheels are only drawn.
void wheels(SceneObject& car, float half_track, float front, float rear, float radius) {
    for (float z : {front, rear})
        for (int side : {-1, 1})
            draw(local_child(car, "Wheel", {side * half_track, radius, z}, euler(0, 0, 90)),
                 MeshShape::Cylinder, {2 * radius, 0.25f, 2 * radius}, kDark);
}

// Positions are on the ground, and shapes and colliders are raised from there. Each prop hangs
// under its level object, so it is switched on and off with that level.
void prop(SceneObject& level, const PropLayout& p) {
    switch (p.kind) {
        case PropKind::Cones: {
            // Light enough to be knocked aside.
            SceneObject& o = object_at(level, "Cone", p.position, p.rotation);
            // Cones alone get a Rigidbody; the other props have just colliders and stay where they
            // are when hit.
            o.add_component<Rigidbody>().mass = 4;
            solid(o, {0.4f, 0.7f, 0.4f}, {0, 0.35f, 0});
            draw(o, MeshShape::Cylinder, {0.34f, 0.7f, 0.34f}, kOrange, {0, 0.35f, 0});
            draw(local_child(o, "Band", {0, 0.42f, 0}), MeshShape::Cylinder, {0.3f, 0.1f, 0.3f}, kWhite);
            draw(local_child(o, "Base", {0, 0.025f, 0}), MeshShape::Box, {0.5f, 0.05f, 0.5f}, kOrange);
            break;
        }
        case PropKind::Barriers: {
            SceneObject& o = block_at(level, "Barrier", p.position, p.rotation, {0.3f, 1.0f, 1.9f}, kRed);
            // The rail is 2 cm larger than the barrier in width and length, so it stands out 1 cm
            // on each side and their faces do not coincide.
            draw(local_child(o, "Rail", {0, 0.85f, 0}), MeshShape::Box, {0.32f, 0.18f, 1.92f}, kWhite);
            break;
        }
        case PropKind::Parked: {
            SceneObject& o = object_at(level, "ParkedCar", p.position, p.rotation);
            // The variant wraps round the eight colours: 10 gives index 2.
            const Color c = kCars[p.variant % std::size(kCars)];
            draw(o, MeshShape::Box, {1.8f, 0.75f, 4.4f}, c, {0, 0.7f, 0});
            draw(local_child(o, "Cabin", {0, 1.35f, -0.2f}), MeshShape::Box, {1.6f, 0.6f, 2.3f},
                 lerp(c, kGlass, 0.6f));
            wheels(o, 0.8f, 1.35f, -1.35f, 0.33f);
            // One box covers body and cabin, from 0.05 m to 1.65 m, which is the cabin's top.
            solid(o, {1.8f, 1.6f, 4.4f}, {0, 0.85f, 0});
            break;
        }
        case PropKind::Benches: {
            SceneObject& o = object_at(level, "Bench", p.position, p.rotation);
            draw(o, MeshShape::Box, {1.8f, 0.08f, 0.5f}, {0.55f, 0.36f, 0.2f, 1}, {0, 0.45f, 0});
            draw(local_child(o, "Back", {0, 0.75f, -0.24f}), MeshShape::Box, {1.8f, 0.45f, 0.06f},
                 {0.55f, 0.36f, 0.2f, 1});
            for (int side : {-1, 1})
                draw(local_child(o, "Leg", {side * 0.8f, 0.22f, 0}), MeshShape::Box, {0.08f, 0.44f, 0.45f},
                     kPole);
            // The box takes in seat, legs and back: the back ends at 0.975 m high, just under the
            // collider's 1 m.
            solid(o, {1.8f, 1.0f, 0.6f}, {0, 0.5f, 0});
            break;
        }
        case PropKind::Bins: {
            SceneObject& o = object_at(level, "Bin", p.position, p.rotation);
            draw(o, MeshShape::Cylinder, {0.55f, 0.9f, 0.55f}, {0.15f, 0.35f, 0.2f, 1}, {0, 0.45f, 0});
            solid(o, {0.55f, 0.9f, 0.55f}, {0, 0.45f, 0});
            break;
        }
        case PropKind::Planters: {
            SceneObject& o = block_at(level, "Planter", p.position, p.rotation, {1.2f, 0.7f, 2.4f},
                                      {0.62f, 0.6f, 0.56f, 1});
            draw(local_child(o, "Shrub", {0, 1.1f, 0}), MeshShape::Sphere, {1.1f, 0.9f, 2.1f}, kLeaves);
            break;
        }
        case PropKind::Skip: {
            SceneObject& o =
                block_at(level, "Skip", p.position, p.rotation, {2.2f, 1.4f, 4.0f}, {0.95f, 0.7f, 0.1f, 1});
            // The rubble's lower 5 cm is sunk into the block, leaving 15 cm showing above the rim.
            draw(local_child(o, "Rubble", {0, 1.45f, 0}), MeshShape::Box, {1.8f, 0.2f, 3.4f},
                 {0.45f, 0.4f, 0.35f, 1});
            break;
        }
        case PropKind::Truck: {
            SceneObject& o = object_at(level, "Truck", p.position, p.rotation);
            // Shifted by three, so a truck and a parked car with the same variant differ in
            // colour.
            const Color c = kCars[(p.variant + 3) % std::size(kCars)];
            draw(o, MeshShape::Box, {2.5f, 3.0f, 6.8f}, {0.85f, 0.85f, 0.82f, 1}, {0, 2.0f, -1.2f});
            draw(local_child(o, "Cab", {0, 1.6f, 3.3f}), MeshShape::Box, {2.4f, 2.4f, 2.0f}, c);
            wheels(o, 1.0f, 3.2f, -3.0f, 0.5f);
            // Box and cab share one collider from z = -4.7 to 4.5, which also closes the 10 cm gap
            // drawn between them.
            solid(o, {2.5f, 3.5f, 9.2f}, {0, 1.75f, -0.1f});
            break;
        }
    }
}

}  // namespace

// As a coroutine it keeps `layout` and `out` by reference across yields, so the caller has to keep
// both alive until the last step. The parent objects it holds, such as the city root, must not be
// destroyed in between either.
BuildSteps build_city(const CityLayout& layout, CityParts& out) {
    Engine& e = engine();
    const CityMap& map = layout.map;
    SceneObject& city = e.create_object("City");
    out.root = city;
    out.kerb_height = map.kerb_height;
    out.sidewalk_width = map.sidewalk_width;
    out.ground = ground(city, map);
    out.roads = surface(city, "Roads", layout.road_surface, true);
    out.markings = surface(city, "RoadMarkings", layout.markings, false);
    out.sidewalks = surface(city, "Sidewalks", layout.sidewalks, true);
    SceneObject& tiles = e.create_object("BlockGrounds", &city);
    for (const GroundTile& t : layout.tiles) {
        SceneObject& o = e.create_object("BlockGround", &tiles);
        const Vec2 mid = (t.min + t.max) * 0.5f;
        // Only drawn, just above the ground plane; whatever drives here rests on the ground's
        // collider.
        draw(o, MeshShape::Plane, {t.max.x - t.min.x, 1, t.max.y - t.min.y}, t.color,
             {mid.x, -0.015f, mid.y});
    }

    size_t props = 0;
    for (const auto& level : layout.levels) props += level.size();
    // The extra kObjectsPerStep stands for the stops and stations, which are not counted singly.
    // It also keeps the total above zero for an empty layout and the progress below 1 until the
    // end: with 900 objects the total is 1200, and at most 1050 is ever counted.
    const float total = static_cast<float>(layout.buildings.size() + layout.lamps.size() +
                                           layout.trees.size() + props + kObjectsPerStep);
    float done = 0;
    int since_yield = 0;
    // Counts the work and yields once a step's worth is done.
    auto tick = [&](int objects = 1) {
        // A lambda cannot yield on behalf of build_city, so it only reports that a step is full
        // and the caller does the co_yield.
        done += objects;
        since_yield += objects;
        const bool step = since_yield >= kObjectsPerStep;
        if (step) since_yield = 0;
        return step;
    };
    co_yield 0.05f;

    SceneObject& buildings = e.create_object("Buildings", &city);
    // The comma operator builds the object first and then counts it, so the condition is tick's
    // result alone. The lamp, tree and prop loops work the same way.
    for (size_t i = 0; i < layout.buildings.size(); ++i)
        if (building(buildings, layout.buildings[i], static_cast<int>(i)), tick()) co_yield done / total;
    SceneObject& lamps = e.create_object("StreetLamps", &city);
    for (const LampLayout& l : layout.lamps)
        if (lamp(lamps, l), tick()) co_yield done / total;
    SceneObject& trees = e.create_object("Trees", &city);
    for (const TreeLayout& t : layout.trees)
        if (tree(trees, t), tick()) co_yield done / total;

    // The six mission locations.
    SceneObject& locations = e.create_object("Locations");
    // Like the locations, stations and levels, the triggers are made outside "City", so switching
    // the city object off or moving it leaves them as they are.
    SceneObject& job_triggers = e.create_object("JobTriggers");
    out.job_triggers = job_triggers;
    SceneObject& stops = e.create_object("BusStops", &city);
    for (const LocationLayout& L : layout.locations) {
        const std::string n = std::to_string(L.number);
        // The point, area and trigger lists are filled together, once per location, so the same
        // index in each means the same location.
        out.spawn_points.push_back(
            object_at(locations, "SpawnPoint" + n, L.spawn_position, L.spawn_rotation));
        out.stop_points.push_back(object_at(locations, "StopPoint" + n, L.stop_position, L.stop_rotation));
        // The half height is taken along the area's own up axis here, which gives the middle of
        // its floor even when the box is tilted.
        const Vec3 area_base =
            L.waiting_area.center - L.waiting_area.rotation * Vec3(0, L.waiting_area.size.y / 2, 0);
        out.waiting_areas.push_back(
            object_at(locations, "WaitingArea" + n, area_base, L.waiting_area.rotation));
        SceneObject& trigger =
            object_at(job_triggers, "TaskTrigger" + n, L.trigger.center, L.trigger.rotation);
        solid(trigger, L.trigger.size, Vec3(0), true);
        out.task_triggers.push_back(trigger);
        SceneObject& at_stop =
            object_at(job_triggers, "StopTrigger" + n, L.stop_trigger.center, L.stop_trigger.rotation);
        solid(at_stop, L.stop_trigger.size, Vec3(0), true);
        out.stop_triggers.push_back(at_stop);
        bus_stop(stops, L);
    }
    // Credits half a step for the stops and stations. The result is dropped because a yield
    // follows the stations anyway; what is left in the counter makes the next yield among the
    // props come sooner.
    tick(kObjectsPerStep / 2);

    SceneObject& stations = e.create_object("FuelStations");
    for (const FuelLayout& F : layout.fuel_stations) {
        FuelStationParts parts;
        fuel_station(stations, F, parts);
        out.fuel_stations.push_back(std::move(parts));
    }
    co_yield done / total;

    SceneObject& levels = e.create_object("Levels");
    for (size_t n = 0; n < layout.levels.size(); ++n) {
        // Off until LevelManager switches the chosen one on, so the first physics step never takes in
        // all twenty.
        SceneObject& level = e.create_object("Level" + std::to_string(n + 1), &levels);
        // Switched off before any prop is added, because a yield can fall in the middle of a level
        // and let a frame run with it half built.
        level.set_active(false);
        out.levels.push_back(level);
        for (const PropLayout& p : layout.levels[n])
            if (prop(level, p), tick()) co_yield done / total;
    }
    // Left empty here and handed out through `out`.
    out.traffic_pool = e.create_object("TrafficPool");
    co_yield 1.0f;
}

}  // namespace citybus
