#include "scenes/gameplay_buskit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "bus/lightac.h"
#include "bus/lightuzun.h"
#include "bus/look_at.h"
#include "bus/particletwo.h"
#include "bus/radiobekle.h"
#include "bus/reterdar_sound.h"
#include "hud/oneable.h"
#include "missions/finishses.h"
#include "navigation/big_map_view.h"
#include "navigation/map_frame.h"
#include "navigation/map_icon_pose.h"
#include "platform/kits/vehicle/vehicle_exhaust.h"
#include "platform/kits/vehicle/vehicle_light.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/projector.h"
#include "scenes/city/city_layout.h"
#include "scenes/horn_button.h"
#include "scenes/lights_button.h"
#include "scenes/object_kit.h"
#include "scenes/ui_kit.h"
#include "state/save_keys.h"

namespace citybus {

namespace {

const Color kInk{0.1f, 0.12f, 0.16f, 1};
const Color kIconYellow = kMapBus;
const Color kCabMap{0.12f, 0.14f, 0.16f, 1};
constexpr int kMapAndLines = (1 << kMapLineLayer) | (1 << kMapLayer);

using kit::draw;
using kit::make;

AudioSource& looped_sound(SceneObject& o, const char* clip, float volume) {
    auto& s = o.add_component<AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.playOnAwake = true;
    s.volume = volume;
    return s;
}

// The bus the spawner will keep on, read the way it reads it.
int chosen_bus(const GameplayWorld& world) {
    int b = engine().save().get_int(keys::carpref);
    if (b < 0 || static_cast<size_t>(b) >= world.buses.size() || !world.buses[b].root) b = 0;
    return b;
}

// A camera of the map layers looking straight down from high above the bus, turning with it.
Camera& map_camera(SceneObject& o, ViewportRect where, float depth) {
    auto& c = o.add_component<Camera>();
    c.orthographic = true;
    c.orthographicSize = 110;
    c.nearClipPlane = 1;
    c.farClipPlane = 400;
    c.cullingMask = kMapAndLines;
    c.depth = depth;
    c.clearFlags = CameraClear::SolidColor;
    c.clearColor = kCabMap;
    c.viewport = where;
    c.maxLinePixels = 5;  // the route line stays a line at the map's scale
    return c;
}

// Lamp glow, the light pattern on the road, the lamps fading with the low beam.
void fit_headlights(const BusParts& bus) {
    if (auto m = Material::get("headlight_glow")) {
        m->shader = "glow";
        m->color = {1, 0.95f, 0.75f, 1};
    }
    if (auto m = Material::get("headlight_pattern")) {
        m->shader = "glow";
        m->color = {0.55f, 0.52f, 0.42f, 1};
    }
    SceneObject& lights = *bus.headlights;
    // The lamps fade in and out themselves now; the group stays on.
    lights.set_active(true);
    SceneObject& pattern = make("LightPattern", &lights, {0, 1.1f, kBusFront + 0.2f}, euler(24, 0, 0));
    auto& projector = pattern.add_component<Projector>();
    projector.aspectRatio = 1.4f;
    projector.fieldOfView = 34;
    projector.nearClipPlane = 0.5f;
    projector.farClipPlane = 40;
    projector.material = "headlight_pattern";
    pattern.set_active(false);

    for (size_t i = 0; i < bus.headlight_lights.size(); ++i) {
        Light* light = bus.headlight_lights[i].get();
        if (!light) continue;
        SceneObject& lamp = light->object();
        auto& fade = lamp.add_component<VehicleLight>();
        fade.onIntensity = light->intensity;
        light->intensity = 0;
        // The glow faces forward, out of the lamp.
        SceneObject& glow = make("Glow", &lamp, {0, 0, 0.01f}, euler(0, 180, 0));
        draw(glow, MeshShape::Quad, {0.44f, 0.22f, 1}, Color::white(), "headlight_glow");
        glow.set_active(false);
        auto& glowing = lamp.add_component<lightac>();
        glowing.LightTex.push_back(glow);
        if (i == 0) {
            glowing.LightTex.push_back(pattern);
            lamp.add_component<lightuzun>().lightprojector = projector;
        }
    }
}

void fit_exhaust(const BusParts& bus) {
    const float rear = kBusFront - bus_length(bus.number);
    SceneObject& pipe = make("Exhaust", bus.root.get(), {-0.8f, 0.35f, rear - 0.05f}, euler(-10, 180, 0));
    auto& smoke = pipe.add_component<ParticleEmitter>();
    smoke.emission = false;
    smoke.color = {0.42f, 0.42f, 0.45f, 0.45f};
    smoke.lifetime = 1.6f;
    smoke.startSize = 0.3f;
    smoke.startSpeed = 1.4f;
    pipe.add_component<VehicleExhaust>();
    // Soot from the same pipe: thinner, darker, and only when the smoke comes.
    SceneObject& soot = make("Soot", &pipe);
    auto& dark = soot.add_component<ParticleEmitter>();
    dark.emission = false;
    dark.rate = 6;
    dark.color = {0.12f, 0.12f, 0.13f, 0.6f};
    dark.lifetime = 0.8f;
    dark.startSize = 0.12f;
    dark.startSpeed = 2.2f;
    pipe.add_component<particletwo>().particleac = dark;
}

// The cab view's own displays, down the left edge where the driver's window is, so the windscreen
// and the road ahead stay clear: a rear-view mirror up left and under it the clock and the distance to
// go over the in-bus map.
void fit_cab(const BusParts& bus, BusKitParts& out) {
    SceneObject& root = *bus.root;
    SceneObject& mirror = make("HoodMirror", &root, {-1.42f, 2.0f, kBusFront - 0.2f}, euler(0, 188, 0));
    auto& back = mirror.add_component<Camera>();
    back.fieldOfView = 35;
    back.farClipPlane = 150;
    back.depth = 3;
    back.cullingMask = ~kMapLayers;
    back.viewport = {0.016f, 0.69f, 0.19f, 0.16f};
    out.mirror = mirror;

    SceneObject& incab = make("InCabDisplay", &root);
    SceneObject& cabmap = make("InCabMapCamera", &incab, {0, 150, 0}, euler(90, 0, 0));
    map_camera(cabmap, {0.015625f, 0.397f, 0.1875f, 0.22f}, 4).orthographicSize = 70;
    SceneObject& dash = ui::canvas("DashboardDisplay", 2);
    dash.set_parent(&incab, false);
    Image& strip = ui::image(dash, "Strip", "tl", 20, 236, 240, 36, ui::kPanel);
    out.dashclock = ui::text(strip.object(), "DashClock", "", "l", 8, 0, 90, 36, 24, ui::kAccent, "left");
    out.dashdistance =
        ui::text(strip.object(), "DashDistance", "", "r", 8, 0, 140, 36, 20, Color::white(), "right");
    incab.set_active(false);
    out.incab = incab;

    auto& clock = root.add_component<CarClock>();
    clock.clocktexincar = out.dashclock;
    clock.disttextincar = out.dashdistance;
    out.clock = clock;
}

BusKitParts fit_bus_kit(const BusParts& bus) {
    BusKitParts out;
    SceneObject& root = *bus.root;
    SceneObject& horn_object = make("Horn", &root, {0, 0.9f, kBusFront});
    auto& horn_sound = horn_object.add_component<AudioSource>();
    horn_sound.clip = "horn";
    horn_sound.loop = true;
    auto& h = horn_object.add_component<horn>();
    h.hornses = horn_sound;
    out.hornbox = h;

    auto& noise = root.add_component<ReterdarSound>();
    noise.reterdarsound = looped_sound(make("RetarderSound", &root, {0, 0.8f, 0}), "retarder", 0);
    noise.lastikyolses = looped_sound(make("TyreSound", &root, {0, 0.4f, 0}), "tyre", 0);

    fit_headlights(bus);
    fit_exhaust(bus);
    fit_cab(bus, out);
    return out;
}

// A sign that always turns to face the driver's camera, high over a stop.
void add_facing_sign(SceneObject& parent, const std::string& name, Color colour) {
    SceneObject& sign = make(name, &parent, {0, 7.5f, 0});
    sign.add_component<LookAt>();
    // The sign's forward points at the camera; a quad shows its face along its -z, so the board is
    // turned round, and its mark sits just in front of it.
    SceneObject& board = make("Board", &sign, Vec3(0), euler(0, 180, 0));
    draw(board, MeshShape::Quad, {1.6f, 1.6f, 1}, colour);
    draw(make("Mark", &board, {0, 0, -0.02f}), MeshShape::Quad, {0.5f, 1.1f, 1}, Color::white());
}

// The destination marker: a ring on the screen over the destination with the distance under it.
void build_marker(GameplayWorld& world, GamePlayUi& ui, GameplayMissions& missions, int chosen,
                  GameplayBusKit& out) {
    if (!ui.trackui) return;
    SceneObject& marker = *ui.trackui;
    layout(marker, "tl", 0, 0, 64, 64).pivot = {0.5f, 0.5f};
    auto& ring = marker.add_component<Image>();
    ring.sprite = "ring";
    ring.color = ui::kAccent;
    ring.raycastTarget = false;
    Text& label = ui::text(marker, "tracktext", "", "b", 0, -34, 200, 30, 22, ui::kAccent);
    auto& m = marker.add_component<trackui>();
    m.player = world.buses[chosen].root;
    m.target = missions.destination;
    if (world.camera) m.cam = world.camera->get_component<Camera>();
    m.targettext = ui.disttex;
    m.tracktext = label;
    out.marker = m;
}

// A round mark under a place, seen only by the big map.
void big_map_mark(SceneObject& place, const char* name, Color colour) {
    SceneObject& mark = make(name, &place, {0, -3, 0});
    mark.set_layer(kBigMapLayer);
    draw(mark, MeshShape::Cylinder, {34, 0.2f, 34}, colour, "map_icon");
}

// The big map's camera over the whole city, north up; it shows and hides with the big map's panel.
void build_big_map_camera(GamePlayUi& ui, GameplayMissions& missions) {
    if (!ui.bigmappanel) return;
    const Vec3 middle = (missions.map_min + missions.map_max) * 0.5f;
    SceneObject& o = make("BigMapCamera", nullptr, {middle.x, 150, middle.z}, euler(90, 0, 0));
    Camera& cam = map_camera(o, {0, 0, 1, 1}, 6);
    cam.cullingMask = kMapLayers;
    cam.maxLinePixels = 8;
    auto& view = o.add_component<BigMapView>();
    view.mapcamera = cam;
    view.center = {middle.x, 150, middle.z};
    view.halfwidth = std::max(50.0f, (missions.map_max.x - missions.map_min.x) * 0.5f);
    view.halfdepth = std::max(50.0f, (missions.map_max.z - missions.map_min.z) * 0.5f);
    o.set_active(false);
    ui.bigmappanel->add_component<oneable>().acilcak = o;
}

// One look for the bus on the map, kept under the map camera by the followers instead of riding on
// the bus: the yellow body (mapcamico) and the white nose marking its front (hedef).
void build_map_icons(GameplayWorld& world, GamePlayUi& ui, GameplayMissions& missions, GameplayBusKit& out) {
    for (const BusParts& bus : world.buses)
        if (SceneObject* old = bus.root->find_child("MapIcon")) engine().destroy(*old);
    if (auto m = Material::get("map_icon")) m->shader = "unlit";

    SceneObject& body = make("BusMapIcon");
    body.set_layer(kMapLayer);
    draw(body, MeshShape::Quad, {7, 14, 1}, kIconYellow, "map_icon");
    auto& follow = body.add_component<mapcamico>();
    follow.carcode = missions.spawner;
    out.busicon = follow;

    SceneObject& heading = make("BusMapHeading");
    heading.set_layer(kMapLayer);
    // Ahead of the body and a little above it (the icon's local -z is up once it lies flat).
    SceneObject& nose = make("Nose", &heading, {0, 5.5f, -0.2f});
    nose.set_layer(kMapLayer);
    draw(nose, MeshShape::Quad, {4, 3, 1}, Color::white(), "map_icon");
    out.busheading = heading.add_component<hedef>();
    // Bigger twins for the big map, where the whole city fits the window.
    SceneObject& bigbody = make("BigMapBus", &body, {0, 0, -1.5f});
    bigbody.set_layer(kBigMapLayer);
    draw(bigbody, MeshShape::Quad, {24, 44, 1}, kIconYellow, "map_icon");
    SceneObject& bignose = make("BigMapNose", &heading, {0, 26, -1.7f});
    bignose.set_layer(kBigMapLayer);
    draw(bignose, MeshShape::Quad, {16, 10, 1}, Color::white(), "map_icon");
    if (missions.destination) big_map_mark(*missions.destination, "BigMapDestination", kMapDestination);
    if (missions.stop_template) big_map_mark(*missions.stop_template, "BigMapStop", kMapStop);
    build_big_map_camera(ui, missions);

    // The fuel stations on the map, with the map's frame on the driving panel.
    SceneObject& frame = ui::rect(*ui.drivecanvas, "MapFrame", "tr", 16, 220, 252, 180);
    for (auto [name, anchor, x, y, w, h] :
         {std::tuple{"Top", "t", 0.f, 0.f, 252.f, 4.f}, std::tuple{"Bottom", "b", 0.f, 0.f, 252.f, 4.f},
          std::tuple{"Left", "l", 0.f, 0.f, 4.f, 180.f}, std::tuple{"Right", "r", 0.f, 0.f, 4.f, 180.f}})
        ui::image(frame, name, anchor, x, y, w, h, ui::kPanel).raycastTarget = false;
    // Each bus's map camera draws inside the frame, whatever the window's shape.
    for (const BusParts& bus : world.buses)
        if (SceneObject* cam = bus.root->find_child("MapCamera"))
            if (auto* camera = cam->get_component<Camera>()) {
                auto& fit = cam->add_component<MapFrame>();
                fit.camera = *camera;
                fit.frame = *frame.get_component<RectTransform>();
                fit.fit();
            }
    auto& details = frame.add_component<mmapiconenable>();
    for (const FuelStationParts& station : world.city.fuel_stations) {
        if (!station.root) continue;
        const Vec3 at = station.root->position();
        SceneObject& icon = make("FuelMapIcon", nullptr, {at.x, kMapIconHeight, at.z}, euler(90, 0, 0));
        icon.set_layer(kMapLayer);
        draw(icon, MeshShape::Quad, {10, 10, 1}, {0.2f, 0.8f, 0.35f, 1}, "map_icon");
        details.mapdetay.push_back(icon);
    }
    out.mapdetails = details;
}

void build_radio(GamePlayUi& ui, GameplayBusKit& out) {
    auto* mute = ui.finishcanvas ? ui.finishcanvas->get_component<finishses>() : nullptr;
    SceneObject* radio_object = mute && mute->RadioSes ? &mute->RadioSes->object() : nullptr;
    if (!radio_object) {
        radio_object = &make("Radio");
        radio_object->add_component<AudioSource>().clip = "radio";
    }
    radio_object->set_active(false);
    auto& radio = radio_object->add_component<RadioPlayer>();
    radio.speaker = radio_object->get_component<AudioSource>();
    radio.stations = read_radio_stations(default_radio_stations_path());
    radio.stationFolder = std::filesystem::path(default_radio_stations_path()).parent_path().string();
    out.radio = radio;

    SceneObject& drive = *ui.drivecanvas;
    Button& button = ui::button(drive, "Radio", "Radio", "tr", 290, 86, 130, 56, Color::white(), 24);
    button.object().find_child("Text")->get_component<Text>()->color = kInk;
    Button& next = ui::button(drive, "RadioNext", "Next >", "tr", 290, 152, 130, 56, ui::kButton, 22);
    next.bind(radio, "nextStation");
    next.object().set_active(false);
    out.radionext = next;
    Text& tuning = ui::text(drive, "RadioTuning", "Tuning in...", "tr", 290, 212, 130, 28, 18, ui::kAccent);
    tuning.object().set_active(false);
    tuning.object().add_component<radiobekle>().radiocode = radio;
    radio.searching = tuning.object();
    out.radiotuning = tuning.object();

    auto& toggle = button.object().add_component<radiobt>();
    toggle.radiosystem = *radio_object;
    toggle.radiobtimage = button.get_component<Image>();
    toggle.radionext = next.object();
    toggle.radiobtimage->color = radiobt::off_colour();
    button.bind(toggle, "ackapa");
    out.radiobutton = toggle;
}

// Behind every control of the driving panel: the area whose drag orbits the camera and whose pinch
// zooms it.
TouchDrag& build_drag_area(SceneObject& drive) {
    SceneObject& area = ui::rect(drive, "TouchDrag", "fill", 0, 0, 0, 0);
    auto& clear = area.add_component<Image>();
    clear.color = {0, 0, 0, 0};
    auto& drag = area.add_component<TouchDrag>();
    Button& b = area.add_component<Button>();
    b.onDown.push_back({Ref<Component>(drag), "pointerDown"});
    b.onUp.push_back({Ref<Component>(drag), "pointerUp"});
    // Drawn (and hit) first: every other control of the panel lies over it.
    std::vector<SceneObject*> others;
    for (SceneObject* c : drive.children())
        if (c != &area) others.push_back(c);
    for (SceneObject* c : others) {
        c->set_parent(nullptr, false);
        c->set_parent(&drive, false);
    }
    return drag;
}

void bind_push(Ref<Button>& button, camerazoom& zoom, const std::string& name) {
    if (!button) return;
    button->onDown.push_back({Ref<Component>(zoom), name + "pushac"});
    button->onUp.push_back({Ref<Component>(zoom), name + "pushkapa"});
}

}  // namespace

std::string default_radio_stations_path() { return std::string(CITYBUS_DATA_DIR) + "/radio_stations.txt"; }

std::vector<std::string> read_radio_stations(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    if (!in) {
        log_line("Radio: no station list at " + path + "; the radio has nothing to play");
        return out;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        const auto last = line.find_last_not_of(" \t\r");
        out.push_back(line.substr(first, last - first + 1));
    }
    return out;
}

GameplayBusKit build_gameplay_buskit(GameplayWorld& world, GamePlayUi& ui, GameplayMissions& missions) {
    GameplayBusKit out;
    if (world.buses.empty() || !ui.drivecanvas) {
        log_line("Bus kit: no buses or no driving panel to fit");
        return out;
    }
    out.chosen = chosen_bus(world);
    for (const BusParts& bus : world.buses) out.buses.push_back(fit_bus_kit(bus));
    const BusParts& bus = world.buses[out.chosen];
    const BusKitParts& kit = out.buses[out.chosen];

    SceneObject& drive = *ui.drivecanvas;
    TouchDrag& drag = build_drag_area(drive);
    out.drag = drag;

    if (world.camera && world.vehicle_camera) {
        SceneObject& cam = *world.camera;
        world.vehicle_camera->touchDrag = drag;
        auto& set = cam.add_component<cameraset>();
        set.tpsdist = 15;
        set.tpsheigh = 3.8f;
        set.tpspitch = 9;
        set.hoodx = 0;
        set.hoody = 0.05f;
        set.hoodmaxorbity = 60;
        set.drivercharacter = bus.driver;
        set.hoodmirror = kit.mirror;
        set.minimapincar = kit.incab;
        out.cameras = set;
        auto& zoom = cam.add_component<camerazoom>();
        zoom.dragcode = drag;
        zoom.CAMCODE = world.vehicle_camera;
        zoom.maxzoom = 20;
        zoom.minzoom = 10;
        out.zoom = zoom;
    }

    // The handbrake has a button of its own beside the brake.
    auto& handbrake = drive.add_component<PedalInput>();
    handbrake.kind = "handbrake";
    Button& hb = ui::button(drive, "Handbrake", "P", "br", 340, 30, 110, 110, Color{1, 1, 1, 0.9f}, 48);
    hb.get_component<Image>()->sprite = "circle";
    hb.object().find_child("Text")->get_component<Text>()->color = kInk;
    hb.onDown.push_back({Ref<Component>(handbrake), "pointerDown"});
    hb.onUp.push_back({Ref<Component>(handbrake), "pointerUp"});
    if (ui.mobil) ui.mobil->handbrakeButton = handbrake;
    out.handbrakebutton = hb;
    Ref<Button> handbrake_ref = hb;
    if (out.zoom) {
        bind_push(ui.gasbutton, *out.zoom, "gas");
        bind_push(ui.brakebutton, *out.zoom, "brake");
        bind_push(handbrake_ref, *out.zoom, "handbrake");
        bind_push(ui.leftbutton, *out.zoom, "left");
        bind_push(ui.rightbutton, *out.zoom, "right");
    }

    Button& hornbutton =
        ui::button(drive, "HornButton", "HORN", "br", 30, 258, 130, 50, Color{1, 1, 1, 0.9f}, 22);
    hornbutton.object().find_child("Text")->get_component<Text>()->color = kInk;
    auto& press = hornbutton.object().add_component<HornButton>();
    press.target = kit.hornbox;
    hornbutton.onDown.push_back({Ref<Component>(press), "press"});
    hornbutton.onUp.push_back({Ref<Component>(press), "release"});
    out.hornbutton = hornbutton;

    // In the top-right grid, between Pause and Map's row: the column above the pedals is the minimap's.
    Button& lights = ui::button(drive, "LightsButton", "LIGHTS", "tr", 160, 86, 120, 56, Color::white(), 22);
    lights.object().find_child("Text")->get_component<Text>()->color = kInk;
    auto& lamp = lights.object().add_component<LightsButton>();
    lamp.image = lights.get_component<Image>();
    lights.bind(lamp, "press");
    out.lightsbutton = lights;

    build_radio(ui, out);
    build_marker(world, ui, missions, out.chosen, out);
    build_map_icons(world, ui, missions, out);

    if (missions.destination) add_facing_sign(*missions.destination, "FinishSign", {0.2f, 0.75f, 0.3f, 1});
    if (missions.stop_template) add_facing_sign(*missions.stop_template, "StopSign", {0.1f, 0.45f, 1.0f, 1});
    return out;
}

}  // namespace citybus
