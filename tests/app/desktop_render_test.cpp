// The desktop renderer, seen through screenshots: each test runs one scenario of a private test scene
// in a child process under Xvfb (Mesa's software GL), then samples the PNGs it wrote. Skipped where
// there is no xvfb-run.
#if CITYBUS_HAS_DESKTOP

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "app/desktop/desktop_app.h"
#include "desktop_test_support.h"
#include "platform/kits/blur/screen_blur.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/projector.h"
#include "platform/render/render_settings.h"
#include "platform/scene_manager.h"

namespace citybus {
namespace {

namespace fs = std::filesystem;
using testing_support::Picture;
using testing_support::Rgb;

constexpr int kRouteLayer = 10;
constexpr int kIconLayer = 11;
const Vec3 kEye{0, 2, 0};
const Quat kDrivingTurn = euler(4, 0, 0);
const Vec3 kLongLightAim{3.5f, 0, 20};  // where the night's projector points, on the road
const Vec3 kMovedBox{4, 1.2f, 9};       // where the red box goes in the "moved" scenario

// Where a point of the street shows in the driving camera's picture, in pixels from the top-left.
Vec2 seen_at(const Vec3& world) {
    Engine scratch;
    SceneObject& o = scratch.create_object("camera");
    o.set_pose(kEye, kDrivingTurn);
    auto& camera = o.add_component<Camera>();
    camera.fieldOfView = 60;
    Vec3 s = camera.world_to_screen_point(world);
    return {s.x, 720 - s.y};
}

// What a scenario's scene shows.
struct Look {
    float sky_mode = 0;
    float sky_blend = 0;
    float sky_rotation = 0;
    bool night = false;     // dim sun, black fog, the bus's low beam on
    bool blur = false;      // a live ScreenBlur
    bool sky_only = false;  // the camera looks up at an empty sky
    bool city = false;      // blocks of houses, street lamps and smoke around the street
    // A script hook that lets 5 frames pass, then turns the sky to night and ends well (1), fails (2),
    // or moves the red box as the simulation would and the blue column as code would (3).
    int script = 0;
};

MeshRenderer& shape(const std::string& name, MeshShape kind, Vec3 at, Vec3 size, Color color, int layer = 0) {
    SceneObject& o = engine().create_object(name);
    o.set_position(at);
    o.set_layer(layer);
    auto& r = o.add_component<MeshRenderer>();
    r.shape = kind;
    r.size = size;
    r.color = color;
    return r;
}

// A city around the street, to load the renderer as a town would: 1600 houses, 400 lamp posts with
// glowing bulbs, 16 street lights and smoking chimneys.
void build_city() {
    Engine& e = engine();
    SceneObject& town = e.create_object("Town");
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            float x = static_cast<float>(i - 20) * 16 + (i >= 20 ? 16 : 0),
                  z = static_cast<float>(j) * 16 - 200;
            if (std::abs(x) < 12) continue;
            float h = 4 + static_cast<float>((i * 7 + j * 13) % 9) * 2;
            SceneObject& house = e.create_object("House", &town);
            house.set_position({x, h / 2, z});
            auto& r = house.add_component<MeshRenderer>();
            r.size = {10, h, 10};
            r.color = {0.5f + 0.05f * static_cast<float>(i % 5), 0.45f,
                       0.4f + 0.05f * static_cast<float>(j % 4), 1};
            if ((i + j) % 10 == 0) {
                SceneObject& lamp = e.create_object("Lamp", &town);
                lamp.set_position({x + 6, 3, z});
                lamp.add_component<MeshRenderer>().shape = MeshShape::Cylinder;
                lamp.get_component<MeshRenderer>()->size = {0.2f, 6, 0.2f};
                SceneObject& bulb = e.create_object("Bulb", &lamp);
                bulb.set_local_position({0, 3, 0});
                auto& g = bulb.add_component<MeshRenderer>();
                g.shape = MeshShape::Sphere;
                g.size = {0.6f, 0.6f, 0.6f};
                g.color = {1, 0.85f, 0.5f, 1};
                g.material = "TestGlow";
            }
            if ((i * 3 + j) % 97 == 0) {
                SceneObject& chimney = e.create_object("Chimney", &house);
                chimney.set_local_position({2, h / 2 + 1, 2});
                chimney.set_local_rotation(euler(-90, 0, 0));
                auto& smoke = chimney.add_component<ParticleEmitter>();
                smoke.rate = 30;
                smoke.lifetime = 3;
                smoke.startSize = 1;
                smoke.color = {0.7f, 0.7f, 0.7f, 0.5f};
            }
        }
    for (int k = 0; k < 16; ++k) {
        SceneObject& l = e.create_object("StreetLight", &town);
        l.set_position({k % 2 ? 6.0f : -6.0f, 5, static_cast<float>(k) * 12});
        auto& light = l.add_component<Light>();
        light.type = LightType::Point;
        light.range = 14;
        light.color = {1, 0.8f, 0.5f, 1};
    }
}

// A street: grass, a road of vertex-coloured triangles, a red box straight ahead (the known object), a
// far box in the fog, more primitives, a guide line, the route line on the minimap's layer and a bus
// icon, the sun, a driving camera and a minimap camera in the top-right corner.
BuildSteps build_street(Look look) {
    Engine& e = engine();
    auto& env = e.create_object("Environment").add_component<RenderSettings>();
    env.fog = true;
    env.fogDensity = 0.006f;
    env.fogColor = look.night ? Color::rgba255(10, 10, 10) : Color::rgba255(234, 197, 145);
    env.ambientLight = look.night ? Color{0.03f, 0.03f, 0.05f, 1} : Color::rgba255(54, 58, 66);
    env.skybox = "TestSky";
    env.customReflection = look.night ? "TestNightProbe" : "TestDayProbe";
    auto sky = Material::get("TestSky");
    sky->shader = "skybox";
    sky->set_float("_BlendMode", look.sky_mode);
    sky->set_float("_Blend", look.sky_blend);
    sky->set_float("_Rotation", look.sky_rotation);
    Material::get("TestDayProbe")->color = {0.55f, 0.65f, 0.8f, 1};
    Material::get("TestNightProbe")->color = {0.02f, 0.02f, 0.05f, 1};
    auto glow = Material::get("TestGlow");
    glow->shader = "glow";

    SceneObject& sun = e.create_object("Sun");
    sun.set_rotation(euler(50, 30, 0));
    auto& light = sun.add_component<Light>();
    light.type = LightType::Directional;
    light.color = look.night ? Color{0.15f, 0.17f, 0.3f, 1} : Color{1, 0.96f, 0.9f, 1};

    SceneObject& cam = e.create_object("DrivingCamera");
    cam.set_tag("MainCamera");
    cam.set_pose(kEye, look.sky_only ? euler(-35, 0, 0) : kDrivingTurn);
    auto& driving = cam.add_component<Camera>();
    driving.fieldOfView = 60;
    driving.farClipPlane = 800;
    driving.cullingMask = ~((1 << kRouteLayer) | (1 << kIconLayer));
    if (look.blur) e.create_object("Blur").add_component<ScreenBlur>().radius = 8;
    if (look.sky_only) co_return;
    if (look.city) build_city();

    shape("Grass", MeshShape::Plane, {0, 0, 0}, {400, 1, 400}, {0.32f, 0.5f, 0.28f, 1});
    auto road = std::make_shared<Mesh>();
    for (int i = 0; i <= 20; ++i) {
        float z = static_cast<float>(i) * 20 - 20;
        road->vertices.push_back({-4, 0.02f, z});
        road->vertices.push_back({4, 0.02f, z});
        Color tone = i % 2 ? Color{0.3f, 0.3f, 0.32f, 1} : Color{0.26f, 0.26f, 0.28f, 1};
        road->colors.push_back(tone);
        road->colors.push_back(tone);
        if (i > 0) {
            uint32_t a = static_cast<uint32_t>(2 * i - 2);
            // Mixed winding on purpose: the road is seen from both sides.
            road->indices.insert(road->indices.end(), {a, a + 1, a + 3, a, a + 2, a + 3});
        }
    }
    MeshRenderer& road_r = shape("Road", MeshShape::Custom, {0, 0, 0}, {1, 1, 1}, Color::white());
    road_r.mesh = road;

    shape("RedBox", MeshShape::Box, {0, 1.2f, 12}, {2.4f, 2.4f, 2.4f}, {0.85f, 0.08f, 0.06f, 1});
    shape("FarBox", MeshShape::Box, {-90, 6, 420}, {20, 12, 4}, {0.85f, 0.08f, 0.06f, 1});
    shape("BlueColumn", MeshShape::Cylinder, {-6, 2, 16}, {1.5f, 4, 1.5f}, {0.1f, 0.25f, 0.85f, 1});
    shape("YellowBall", MeshShape::Sphere, {6, 1.5f, 16}, {3, 3, 3}, {0.95f, 0.85f, 0.1f, 1});
    shape("Pill", MeshShape::Capsule, {10, 1.5f, 21}, {1, 3, 1}, {0.9f, 0.9f, 0.9f, 1});
    shape("Sign", MeshShape::Quad, {-11, 2.5f, 26}, {3, 2, 1}, {0.95f, 0.5f, 0.1f, 1});
    MeshRenderer& lamp =
        shape("LampGlow", MeshShape::Sphere, {-3, 3.5f, 14}, {0.8f, 0.8f, 0.8f}, {1, 0.9f, 0.5f, 1});
    lamp.material = "TestGlow";
    shape("Behind", MeshShape::Box, {0, 1, -20}, {2, 2, 2}, {1, 0, 1, 1});

    SceneObject& guide = e.create_object("GuideLine");
    auto& g = guide.add_component<LineRenderer>();
    g.set_positions({{2.5f, 0.1f, 4}, {2.5f, 0.1f, 30}, {1, 0.1f, 60}});
    g.startWidth = 0.5f;
    g.endWidth = 0.3f;
    g.color = {0.2f, 0.9f, 0.3f, 1};

    SceneObject& route = e.create_object("RouteLine");
    route.set_layer(kRouteLayer);
    auto& rl = route.add_component<LineRenderer>();
    rl.set_positions({{0, 0.5f, 0}, {0, 0.5f, 25}, {15, 0.5f, 40}});
    rl.startWidth = rl.endWidth = 3;
    rl.color = {1, 0, 1, 1};
    shape("BusIcon", MeshShape::Plane, {0, 1, 0}, {4, 1, 6}, {0.1f, 0.9f, 0.9f, 1}, kIconLayer).material =
        "TestIconUnlit";
    Material::get("TestIconUnlit")->shader = "unlit";

    SceneObject& map = e.create_object("MinimapCamera");
    map.set_pose({0, 100, 20}, euler(90, 0, 0));
    auto& minimap = map.add_component<Camera>();
    minimap.orthographic = true;
    minimap.orthographicSize = 30;
    minimap.depth = 1;
    minimap.cullingMask = (1 << kRouteLayer) | (1 << kIconLayer);
    minimap.clearFlags = CameraClear::SolidColor;
    minimap.clearColor = {0.1f, 0.12f, 0.16f, 1};
    minimap.viewport = {0.75f, 0.7f, 0.23f, 0.28f};

    if (look.night) {
        // The bus's low beam: a spot at the front, tilted down onto the road.
        SceneObject& beam = e.create_object("LowBeam");
        beam.set_pose({0, 1.5f, 1}, euler(12, 0, 0));
        auto& spot = beam.add_component<Light>();
        spot.type = LightType::Spot;
        spot.range = 30;
        spot.spotAngle = 50;
        spot.intensity = 2.5f;
        spot.color = {1, 0.95f, 0.8f, 1};
        // The long light's pattern, cast further up the right lane in a cold blue.
        SceneObject& pattern = e.create_object("LongLight");
        pattern.set_pose({0, 1.5f, 1}, look_rotation(kLongLightAim - Vec3(0, 1.5f, 1)));
        auto& projector = pattern.add_component<Projector>();
        projector.fieldOfView = 8;
        projector.aspectRatio = 2;
        projector.farClipPlane = 60;
        projector.material = "TestLongLight";
        Material::get("TestLongLight")->color = {0.2f, 0.4f, 1.6f, 1};
    }
    co_return;
}

// The scenarios a child run can draw: each gives one or more looks, one PNG each.
std::map<std::string, std::vector<Look>> scenarios() {
    std::map<std::string, std::vector<Look>> s;
    s["street"] = {Look{}};
    s["night"] = {Look{.sky_mode = 2, .night = true}};
    s["blur"] = {Look{}, Look{.blur = true}};
    std::vector<Look> skies;
    for (int m = 0; m < 4; ++m) {
        skies.push_back({.sky_mode = float(m), .sky_blend = 0, .sky_only = true});
        skies.push_back({.sky_mode = float(m), .sky_blend = 1, .sky_only = true});
        skies.push_back({.sky_mode = float(m), .sky_blend = 0.5f, .sky_only = true});
    }
    skies.push_back({.sky_mode = 2, .sky_blend = 0, .sky_rotation = 40, .sky_only = true});
    s["skies"] = skies;
    s["script"] = {Look{.script = 1}, Look{.script = 2}};
    s["moved"] = {Look{.script = 3}};
    // For measuring by hand (CITYBUS_RENDER_BENCH below): a town's load on the renderer.
    s["city"] = {Look{.city = true}, Look{.sky_mode = 2, .night = true, .city = true}};
    return s;
}

// The child: draws every look of the scenario named in the environment into the folder named there.
TEST(DesktopRenderChild, DISABLED_DrawScenario) {
    const char* name = std::getenv("CITYBUS_RENDER_SCENARIO");
    const char* out = std::getenv("CITYBUS_RENDER_OUT");
    ASSERT_TRUE(name && out);
    auto all = scenarios();
    ASSERT_TRUE(all.count(name)) << name;
    const auto& looks = all[name];
    for (size_t i = 0; i < looks.size(); ++i) {
        Look look = looks[i];
        DesktopOptions options;
        options.scene = "RenderTest";
        options.data_dir = std::string(out) + "/data";
        options.seed = 1;
        options.register_scenes = [look](SceneManager& scenes) {
            scenes.register_scene("RenderTest", [look] { return build_street(look); });
        };
        if (look.script) {
            options.make_script_hook = [look](Engine&, std::function<void()> load_first_scene) -> ScriptHook {
                return [look, load_first_scene, frames = 0]() mutable -> std::optional<int> {
                    load_first_scene();
                    if (++frames < 5) return std::nullopt;
                    if (look.script == 2) return 1;
                    if (look.script == 3) {
                        engine().find_object("RedBox")->set_pose_from_simulation(kMovedBox, Quat(1, 0, 0, 0));
                        engine().find_object("BlueColumn")->set_position({-6, 40, 16});
                        return 0;
                    }
                    Material::get("TestSky")->set_float("_BlendMode", 2);
                    return 0;
                };
            };
        }
        // By hand, CITYBUS_RENDER_BENCH=N measures the scenario instead of drawing its pictures.
        if (const char* bench = std::getenv("CITYBUS_RENDER_BENCH")) {
            options.bench_frames = std::max(std::atoi(bench), 1);
        } else {
            options.screenshot = std::string(out) + "/" + std::to_string(i) + ".png";
            options.frames = 3;
        }
        EXPECT_EQ(run_desktop(options), look.script == 2 ? 1 : 0) << "look " << i;
        Material::remove_all();
    }
}

class DesktopRender : public ::testing::Test {
protected:
    // Runs the scenario in a child under Xvfb; its pictures in order.
    std::vector<Picture> draw(const std::string& scenario) {
        if (!testing_support::have_xvfb()) return {};
        fs::path dir = testing_support::fresh_dir("render_" + scenario);
        m_dirs.push_back(dir);
        int code = testing_support::run_under_xvfb(
            "env CITYBUS_RENDER_SCENARIO=" + scenario + " CITYBUS_RENDER_OUT=" + dir.string() + " " +
                testing_support::self_exe() +
                " --gtest_also_run_disabled_tests --gtest_filter=DesktopRenderChild.DISABLED_DrawScenario",
            dir / "child.log");
        EXPECT_EQ(code, 0) << testing_support::read_text(dir / "child.log");
        std::vector<Picture> pictures;
        for (size_t i = 0; i < scenarios()[scenario].size(); ++i) {
            pictures.push_back(Picture::load(dir / (std::to_string(i) + ".png")));
            if (!pictures.back().ok()) continue;  // the test says whether it expected one
            EXPECT_EQ(pictures.back().width, 1280) << "picture " << i;
            EXPECT_EQ(pictures.back().height, 720) << "picture " << i;
        }
        return pictures;
    }
    void SetUp() override {
        if (!testing_support::have_xvfb()) GTEST_SKIP() << "no xvfb-run on this machine";
    }
    // The pictures stay for a look when a test fails.
    void TearDown() override {
        if (HasFailure()) return;
        for (const auto& d : m_dirs) fs::remove_all(d);
    }
    std::vector<fs::path> m_dirs;
};

TEST_F(DesktopRender, StreetShowsSkyObjectsLinesFogAndMinimap) {
    auto shots = draw("street");
    ASSERT_EQ(shots.size(), 1u);
    const Picture& p = shots[0];
    ASSERT_TRUE(p.ok());
    EXPECT_GT(p.spread(), 0.08) << "the picture is blank";

    Rgb sky = p.mean(560, 20, 160, 60);  // top middle, left of the minimap
    EXPECT_GT(sky.b, sky.r + 0.1) << sky.text();
    EXPECT_GT(sky.b, 0.5) << sky.text();

    Vec2 box_at = seen_at({0, 1.2f, 10.8f});  // the red box straight ahead, its front face
    Rgb box = p.mean(int(box_at.x) - 10, int(box_at.y) - 10, 20, 20);
    EXPECT_GT(box.r, 0.45) << box.text();
    EXPECT_LT(box.g, 0.2) << box.text();
    EXPECT_LT(box.b, 0.2) << box.text();

    Vec2 grass_at = seen_at({-14, 0, 9});
    Rgb grass = p.mean(int(grass_at.x) - 20, int(grass_at.y) - 10, 40, 20);
    EXPECT_GT(grass.g, grass.r) << grass.text();
    EXPECT_GT(grass.g, grass.b) << grass.text();

    // The far box stands in the fog: more fog colour than red.
    Vec2 far_at = seen_at({-90, 6, 418});
    Rgb far = p.mean(int(far_at.x) - 2, int(far_at.y) - 2, 4, 4);
    EXPECT_GT(far.g, 0.45) << far.text();
    EXPECT_GT(far.r, 0.7) << far.text();

    // The green guide line on the road, to the right of the box.
    EXPECT_GT(p.count_near({0.2, 0.9, 0.3}, 0.2, 640, 360, 400, 360), 50);

    // The minimap (top right) shows the magenta route line and the bus icon on its dark ground; the
    // driving camera, whose mask leaves those layers out, shows neither.
    const int mx = 960, my = 14, mw = 294, mh = 202;  // the viewport, in picture rows from the top
    EXPECT_GT(p.count_near({1, 0, 1}, 0.15, mx, my, mw, mh), 500);
    EXPECT_GT(p.count_near({0.1, 0.9, 0.9}, 0.15, mx, my, mw, mh), 100);
    EXPECT_GT(p.count_near({0.1, 0.12, 0.16}, 0.05, mx, my, mw, mh), 5000);
    EXPECT_EQ(p.count_near({1, 0, 1}, 0.25, 0, 0, 1280, 720) - p.count_near({1, 0, 1}, 0.25, mx, my, mw, mh),
              0);
    EXPECT_EQ(p.count_near({0.1, 0.9, 0.9}, 0.15, 0, 220, 1280, 500), 0);
}

TEST_F(DesktopRender, LowBeamLightsTheRoadAtNight) {
    auto shots = draw("night");
    ASSERT_EQ(shots.size(), 1u);
    const Picture& p = shots[0];
    ASSERT_TRUE(p.ok());
    Rgb sky = p.mean(200, 20, 300, 60);
    EXPECT_LT(sky.luma(), 0.12) << sky.text();
    Vec2 road_at = seen_at({0, 0, 5}), grass_at = seen_at({-7, 0, 5});
    Rgb lit_road = p.mean(int(road_at.x) - 20, int(road_at.y) - 10, 40, 20);  // in the beam
    Rgb dark_grass =
        p.mean(int(grass_at.x) - 20, int(grass_at.y) - 10, 40, 20);  // beside the road, outside it
    EXPECT_GT(lit_road.luma(), dark_grass.luma() + 0.1) << lit_road.text() << " vs " << dark_grass.text();
    // The long light's blue oval lies on the right lane where it is aimed, not on the left one.
    Vec2 aimed = seen_at(kLongLightAim), mirror = seen_at({-kLongLightAim.x, 0, kLongLightAim.z});
    Rgb pattern = p.mean(int(aimed.x) - 6, int(aimed.y) - 2, 12, 4);
    Rgb other_lane = p.mean(int(mirror.x) - 6, int(mirror.y) - 2, 12, 4);
    EXPECT_GT(pattern.b, pattern.r + 0.1) << pattern.text();
    EXPECT_GT(pattern.b, other_lane.b + 0.1) << pattern.text() << " vs " << other_lane.text();
    // The lamp's glow still shines in the dark.
    Vec2 glow_at = seen_at({-3, 3.5f, 14});
    Rgb glow = p.mean(int(glow_at.x) - 4, int(glow_at.y) - 4, 8, 8);
    EXPECT_GT(glow.r, 0.5) << glow.text();
}

TEST_F(DesktopRender, ScreenBlurSoftensEdges) {
    auto shots = draw("blur");
    ASSERT_EQ(shots.size(), 2u);
    ASSERT_TRUE(shots[0].ok() && shots[1].ok());
    // Across the red box's left edge, the sharp picture jumps, the blurred one ramps.
    Vec2 edge = seen_at({-1.2f, 1.2f, 10.8f});
    double sharp = shots[0].largest_step(int(edge.x) - 30, int(edge.y), 60);
    double blurred = shots[1].largest_step(int(edge.x) - 30, int(edge.y), 60);
    EXPECT_GT(sharp, 0.25);
    EXPECT_LT(blurred, sharp * 0.6);
    // Blurring keeps the colours where they were.
    Vec2 box_at = seen_at({0, 1.2f, 10.8f});
    Rgb box = shots[1].mean(int(box_at.x) - 10, int(box_at.y) - 10, 20, 20);
    EXPECT_GT(box.r, 0.4) << box.text();
}

TEST_F(DesktopRender, SkyModesAreDistinctAndBlendIntoTheNextMode) {
    auto shots = draw("skies");
    ASSERT_EQ(shots.size(), 13u);
    for (const Picture& p : shots) ASSERT_TRUE(p.ok());
    auto at = [&](int mode, int blend_step) -> const Picture& {
        return shots[size_t(mode * 3 + blend_step)];
    };

    // Mode m fully blended looks exactly like the next mode of the cycle unblended.
    for (int m = 0; m < 4; ++m)
        EXPECT_LE(at(m, 1).largest_difference(at((m + 1) % 4, 0)), 2.0 / 255) << "mode " << m;
    // Halfway lies between the two.
    for (int m = 0; m < 4; ++m) {
        Rgb a = at(m, 0).mean(0, 0, 1280, 720), b = at((m + 1) % 4, 0).mean(0, 0, 1280, 720);
        Rgb half = at(m, 2).mean(0, 0, 1280, 720);
        EXPECT_NEAR(half.r, (a.r + b.r) / 2, 0.03) << "mode " << m;
        EXPECT_NEAR(half.b, (a.b + b.b) / 2, 0.03) << "mode " << m;
    }
    // Four different skies: a blue day, a red-orange evening, a dark night, a pink-warm dawn.
    Rgb day = at(0, 0).mean(0, 0, 1280, 720), evening = at(1, 0).mean(0, 0, 1280, 720);
    Rgb night = at(2, 0).mean(0, 0, 1280, 720), dawn = at(3, 0).mean(0, 0, 1280, 720);
    EXPECT_GT(day.b, day.r + 0.15) << day.text();
    EXPECT_LT(night.luma(), 0.08) << night.text();
    Rgb evening_low = at(1, 0).mean(0, 620, 1280, 100), dawn_low = at(3, 0).mean(0, 620, 1280, 100);
    EXPECT_GT(evening_low.r, evening_low.b + 0.2) << evening_low.text();
    EXPECT_GT(dawn_low.r, dawn_low.b) << dawn_low.text();
    const Rgb skies[4] = {day, evening, night, dawn};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) EXPECT_GT(skies[i].distance(skies[j]), 0.08) << i << " vs " << j;
    // Stars and moon: the night has bright points on its dark ground.
    EXPECT_GT(at(2, 0).count_brighter(0.5, 0, 0, 1280, 720), 20);
    // "_Rotation" turns the sky: the night's stars move.
    EXPECT_GT(shots[12].largest_difference(at(2, 0)), 0.3);
}

TEST_F(DesktopRender, ScriptHookRunsBeforeFramesAndItsEndStartsTheScreenshotCount) {
    auto shots = draw("script");
    ASSERT_EQ(shots.size(), 2u);
    // The script turned the day's sky to night; the picture came after it ended.
    ASSERT_TRUE(shots[0].ok());
    Rgb sky = shots[0].mean(200, 20, 300, 60);
    EXPECT_LT(sky.luma(), 0.12) << sky.text();
    // A failing script ends the run with its code (checked in the child) and takes no picture.
    EXPECT_FALSE(shots[1].ok());
}

TEST_F(DesktopRender, ObjectsAreDrawnWhereTheyMovedAfterFramesDrewThemStill) {
    auto shots = draw("moved");
    ASSERT_EQ(shots.size(), 1u);
    const Picture& p = shots[0];
    ASSERT_TRUE(p.ok());
    // The red box, moved by the simulation (which leaves the object's own pose version alone).
    Vec2 now = seen_at(kMovedBox - Vec3(0, 0, 1.2f)), before = seen_at({0, 1.2f, 10.8f});
    Rgb box = p.mean(int(now.x) - 6, int(now.y) - 6, 12, 12);
    Rgb old_place = p.mean(int(before.x) - 6, int(before.y) - 6, 12, 12);
    EXPECT_GT(box.r, box.g + 0.3) << box.text();
    EXPECT_LT(old_place.r, old_place.g + 0.2) << old_place.text();
    // The blue column, moved up out of the picture by code.
    Vec2 column = seen_at({-6, 2, 15.25f});
    Rgb column_place = p.mean(int(column.x) - 4, int(column.y) - 4, 8, 8);
    EXPECT_LT(column_place.b, column_place.r + 0.2) << column_place.text();
}

}  // namespace
}  // namespace citybus

#endif  // CITYBUS_HAS_DESKTOP
