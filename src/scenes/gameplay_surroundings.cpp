#include "scenes/gameplay_surroundings.h"

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sky_anchor.h"
#include "scenes/traffic_car_models.h"
#include "scenes/ui_kit.h"

namespace citybus {

namespace {

// Where the sky shader draws its day sun, evening sun and moon (sky directions), and how far out the
// glows hang: near enough that the fog leaves them most of their light.
const Vec3 kDaySunDirection{0.35f, 0.8f, 0.5f};
const Vec3 kEveningSunDirection{-0.95f, 0.05f, 0.3f};
const Vec3 kMoonDirection{0.3f, 0.36f, 0.88f};
constexpr float kFlareDistance = 240;

void reflection(const char* name, Color tint) {
    if (!Material::find(name)) Material::get(name)->color = tint;
}

SceneObject& flare(SceneObject& anchor, const char* name, Vec3 direction, float size, Color colour) {
    SceneObject& o = engine().create_object(name, &anchor);
    o.set_local_position(glm::normalize(direction) * kFlareDistance);
    const std::string material = std::string("flare_") + name;
    auto m = Material::get(material);
    m->shader = "glow";
    m->color = colour;
    auto& r = o.add_component<MeshRenderer>();
    r.shape = MeshShape::Sphere;
    r.size = Vec3(size);
    r.material = material;
    return o;
}

void build_day_cycle(GameplayWorld& world, GamePlayUi& ui, GameplaySurroundings& out) {
    Engine& e = engine();
    // The reflection cubemaps tint the ambient light: daylight, a warm dusk, a dark blue night.
    reflection(kReflectionDay, {1, 1, 1, 1});
    reflection(kReflectionSundown, {1, 0.78f, 0.66f, 1});
    reflection(kReflectionNight, {0.32f, 0.36f, 0.55f, 1});

    SceneObject& sky = e.create_object("SkyFlares");
    sky.add_component<SkyAnchor>().skyMaterial = kSkyMaterial;
    out.day_flare = flare(sky, "DaySunFlare", kDaySunDirection, 34, {1, 0.95f, 0.8f, 1});
    out.sundown_flare = flare(sky, "SundownSunFlare", kEveningSunDirection, 56, {1, 0.5f, 0.22f, 1});
    out.night_flare = flare(sky, "NightSunFlare", kMoonDirection, 20, {0.85f, 0.88f, 1, 1});
    for (const Ref<SceneObject>& f : {out.day_flare, out.sundown_flare, out.night_flare})
        f->set_active(false);

    // The clock on a canvas of its own, under the distance label, so the in-bus clock finds it by its
    // tag whichever panel shows.
    SceneObject& canvas = ui::canvas("clockcanvas", 1);
    Image& panel = ui::image(canvas, "Clock", "t", 0, 82, 150, 44, ui::kPanel);
    Text& clock = ui::text(panel.object(), "clocktex", "00 00", "fill", 0, 0, 0, 0, 28, Color::white());
    clock.object().set_tag("clocktex");
    out.clock = clock;

    SceneObject& holder = e.create_object("WeatherSystem");
    auto& w = holder.add_component<WeatherSystem>();
    w.dayprobe = kReflectionDay;
    w.sundownprobe = kReflectionSundown;
    w.nightprobe = kReflectionNight;
    w.daysunflare = out.day_flare;
    w.sundownsunflare = out.sundown_flare;
    w.nightsunflare = out.night_flare;
    w.clocktex = clock;
    w.directionlight = world.sun;
    w.daycolor = kDaySun;
    w.sundowncolor = kSundownSun;
    w.nightcolor = kNightSun;
    out.weather = w;

    (void)ui;
}

void build_traffic(GameplayWorld& world, GamePlayUi& ui, GameplaySurroundings& out) {
    Engine& e = engine();
    if (!world.city.traffic_pool) return;
    auto& traffic = world.city.traffic_pool->add_component<TrafficController>();
    traffic.poolSize = kTrafficPool;
    traffic.targetDensity = kTrafficDensity;
    traffic.carTemplates = build_traffic_car_templates();
    traffic.obstacleGroups = world.city.levels;
    traffic.set_network(world.traffic_network);
    out.traffic = traffic;

    // The traffic slider along the bottom of the settings panel.
    if (!ui.settingspanel) return;
    Image& panel = ui::image(*ui.settingspanel, "TrafficBoard", "b", 0, 8, 760, 100, ui::kPanel);
    SceneObject& board = panel.object();
    ui::text(board, "TrafficLabel", "Traffic", "tl", 40, 12, 190, 40, 26, {0.78f, 0.82f, 0.88f, 1}, "left");
    SceneObject& bar = ui::rect(board, "DensitySlider", "tl", 240, 16, 300, 32);
    auto& slider = bar.add_component<Slider>();
    slider.minValue = 0;
    slider.maxValue = static_cast<float>(kTrafficPool);
    Text& pool =
        ui::text(board, "PoolSizeText", "Cars In Pool: ", "tl", 560, 10, 190, 26, 18, Color::white(), "left");
    Text& density = ui::text(board, "DensityText", "Target Density: ", "tl", 560, 38, 190, 26, 18,
                             Color::white(), "left");
    Text& active =
        ui::text(board, "ActiveText", "Cars Active: ", "tl", 560, 66, 190, 26, 18, Color::white(), "left");

    // On an object that is always on, so its once-a-second count runs while the panel is closed.
    SceneObject& holder = e.create_object("DensityController");
    auto& dc = holder.add_component<DensityController>();
    dc.poolSizeText = pool;
    dc.densityText = density;
    dc.activeText = active;
    dc.densitySlider = slider;
    slider.onValueChanged.push_back({Ref<Component>(dc), "SetDensity"});
    out.density = dc;
    out.density_slider = slider;
}

}  // namespace

GameplaySurroundings build_gameplay_surroundings(GameplayWorld& world, GamePlayUi& ui,
                                                 GameplayMissions& missions) {
    GameplaySurroundings out;
    build_day_cycle(world, ui, out);
    build_traffic(world, ui, out);
    (void)missions;
    return out;
}

}  // namespace citybus
