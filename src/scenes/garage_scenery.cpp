#include "scenes/garage_scenery.h"

#include <string>

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "scenes/object_kit.h"

namespace citybus {

namespace {

using kit::draw;
using kit::make;

const Color kGrass{0.36f, 0.6f, 0.26f, 1};
const Color kRoad{0.24f, 0.24f, 0.26f, 1};
const Color kLine{0.95f, 0.95f, 0.9f, 1};
const Color kTrunk{0.4f, 0.27f, 0.16f, 1};
const Color kCrown{0.2f, 0.45f, 0.2f, 1};
const Color kSky{0.55f, 0.75f, 0.95f, 1};
constexpr float kTile = Move::kTileSpacing;

// A part of a tile on the scenery's layer, `at` from the tile's origin on the strip's ground.
SceneObject& piece(SceneObject& tile, const std::string& name, Vec3 at, MeshShape shape, Vec3 size, Color color) {
    SceneObject& o = make(name, &tile, at + Vec3(0, kSceneryDepth, 0));
    o.set_layer(kSceneryLayer);
    draw(o, shape, size, color);
    return o;
}

void tree(SceneObject& tile, float x, float z, float height) {
    piece(tile, "Trunk", {x, height * 0.25f, z}, MeshShape::Cylinder, {0.5f, height * 0.5f, 0.5f}, kTrunk);
    piece(tile, "Crown", {x, height * 0.7f, z}, MeshShape::Sphere, Vec3(height * 0.6f), kCrown);
}

// Every tile: 50 m of grass with the road down its middle and the dashes of its centre line; the tile's
// origin is its near end.
SceneObject& road_tile(const std::string& name) {
    SceneObject& t = engine().create_template(name);
    piece(t, "Grass", {0, -0.05f, kTile / 2}, MeshShape::Box, {240, 0.1f, kTile}, kGrass);
    piece(t, "Road", {0, 0.01f, kTile / 2}, MeshShape::Box, {8, 0.02f, kTile}, kRoad);
    for (int i = 0; i < 5; ++i)
        piece(t, "Dash", {0, 0.03f, 5.0f + 10.0f * static_cast<float>(i)}, MeshShape::Box, {0.2f, 0.01f, 4},
              kLine);
    return t;
}

SceneObject& woods_tile() {
    SceneObject& t = road_tile("SceneryWoods");
    const float xs[] = {-9, 11, -15, 14, -22, 25, -12, 18};
    for (int i = 0; i < 8; ++i) tree(t, xs[i], 4.0f + 6.0f * static_cast<float>(i), 5.0f + static_cast<float>(i % 3));
    return t;
}

SceneObject& village_tile() {
    SceneObject& t = road_tile("SceneryVillage");
    const Color walls[] = {{0.92f, 0.86f, 0.72f, 1}, {0.85f, 0.55f, 0.4f, 1}, {0.75f, 0.8f, 0.85f, 1}};
    for (int i = 0; i < 3; ++i)
        for (int side : {-1, 1}) {
            const float x = static_cast<float>(side) * 14, z = 8.0f + 16.0f * static_cast<float>(i);
            const float h = 4.0f + static_cast<float>((i + (side > 0)) % 3) * 2;
            piece(t, "House", {x, h / 2, z}, MeshShape::Box, {8, h, 9}, walls[(i + (side > 0)) % 3]);
            piece(t, "Roof", {x, h + 0.5f, z}, MeshShape::Box, {8.6f, 1, 9.6f}, {0.55f, 0.2f, 0.16f, 1});
        }
    return t;
}

SceneObject& hills_tile() {
    SceneObject& t = road_tile("SceneryHills");
    piece(t, "HillL", {-45, 0, 20}, MeshShape::Sphere, {60, 22, 40}, lerp(kGrass, kCrown, 0.5f));
    piece(t, "HillR", {50, 0, 35}, MeshShape::Sphere, {70, 30, 45}, lerp(kGrass, kCrown, 0.3f));
    for (int i = 0; i < 2; ++i) {
        const float z = 12.0f + 25.0f * static_cast<float>(i);
        piece(t, "Post", {5.5f, 2.5f, z}, MeshShape::Cylinder, {0.2f, 5, 0.2f}, {0.5f, 0.5f, 0.52f, 1});
        piece(t, "Lamp", {4.6f, 5, z}, MeshShape::Box, {1.8f, 0.2f, 0.4f}, {0.5f, 0.5f, 0.52f, 1});
    }
    tree(t, -10, 30, 6);
    return t;
}

}  // namespace

GarageScenery build_garage_scenery(SceneObject& garage_camera) {
    GarageScenery out;
    // The pool is the scene's one, made before the mover asks for it.
    SceneObject& tiles = make("SceneryTiles");
    out.pool = tiles.add_component<PoolManager>();

    SceneObject& mover = make("SceneryMover");
    auto& move = mover.add_component<Move>();
    move.speed = 14;
    move.starTiles = 3;
    move.Tiles = {woods_tile(), village_tile(), hills_tile()};
    out.mover = move;

    // A driver's eye on the road, a little right of its middle, looking ahead down the strip.
    SceneObject& eye = make("SceneryCamera", &mover, {1.8f, kSceneryDepth + 2.6f, 0}, euler(4, 0, 0));
    auto& cam = eye.add_component<Camera>();
    cam.depth = -1;
    cam.cullingMask = 1 << kSceneryLayer;
    cam.fieldOfView = 50;
    cam.nearClipPlane = 0.5f;
    cam.farClipPlane = Move::kLookAhead + 2 * kTile;
    cam.clearFlags = CameraClear::SolidColor;
    cam.clearColor = kSky;
    out.camera = eye;

    // The showroom draws over the road's picture, which shows where the showroom has nothing: its back
    // window.
    if (auto* main = garage_camera.get_component<Camera>()) {
        main->clearFlags = CameraClear::DepthOnly;
        main->cullingMask &= ~(1 << kSceneryLayer);
    }
    return out;
}

}  // namespace citybus
