#include "scenes/gameplay_missions.h"

#include <string>

#include "bus/cruisecontrol.h"
#include "bus/engine_start.h"
#include "hud/kapat.h"
#include "hud/oneable.h"
#include "missions/col1trigger.h"
#include "missions/col2trigger.h"
#include "missions/door_open.h"
#include "missions/driver.h"
#include "missions/finishses.h"
#include "missions/girlsitanim.h"
#include "missions/jobtrigger.h"
#include "missions/npc.h"
#include "missions/npcexit.h"
#include "missions/task_start.h"
#include "missions/task_start_finish.h"
#include "navigation/line_way_point.h"
#include "navigation/linerender.h"
#include "navigation/linerenderbug.h"
#include "platform/audio/audio_source.h"
#include "platform/kits/vehicle/speed_display.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "scenes/city/city_layout.h"
#include "scenes/object_kit.h"
#include "scenes/panel_switch.h"
#include "scenes/ui_kit.h"
#include "state/game_manager.h"
#include "state/level_progress.h"

namespace citybus {

namespace {

using kit::draw;
using kit::make;

BoxCollider& trigger_box(SceneObject& o, Vec3 size, Vec3 center) {
    auto& b = o.add_component<BoxCollider>();
    b.isTrigger = true;
    b.size = size;
    b.center = center;
    return b;
}

AudioSource& sound(SceneObject& o, const char* clip, bool loop = false) {
    auto& s = o.add_component<AudioSource>();
    s.clip = clip;
    s.loop = loop;
    return s;
}

// A standing figure with its feet at the object's origin: legs, coat, head.
void draw_person(SceneObject& o, Color coat) {
    draw(o, MeshShape::Capsule, {0.34f, 0.9f, 0.3f}, {0.15f, 0.16f, 0.22f, 1}, {0, 0.45f, 0});
    draw(make("coat", &o), MeshShape::Capsule, {0.46f, 0.75f, 0.34f}, coat, {0, 1.2f, 0});
    draw(make("head", &o), MeshShape::Sphere, {0.24f, 0.26f, 0.24f}, {0.93f, 0.76f, 0.62f, 1}, {0, 1.72f, 0});
}

const Color kCoats[] = {{0.8f, 0.2f, 0.2f, 1},
                        {0.2f, 0.45f, 0.8f, 1},
                        {0.25f, 0.6f, 0.3f, 1},
                        {0.85f, 0.65f, 0.15f, 1},
                        {0.55f, 0.3f, 0.65f, 1}};

// A parking area with its two sensors, in the frame of a stop point (the bus's origin, facing +z):
// the front sensor just behind the front bumper, the rear one inside the shortest bus, so a bus
// counts as parked once its nose reaches the front of the bay, whatever its length.
void add_parking(SceneObject& place, Ref<col1trigger>& c1, Ref<col2trigger>& c2, Ref<SceneObject>& icon) {
    trigger_box(place, {6, 4, 18}, {0, 2, -1});
    SceneObject& front = make("sensor1", &place, {0, 1.4f, kBusFront - 0.6f});
    trigger_box(front, {1.0f, 1.2f, 0.8f}, Vec3(0));
    c1 = front.add_component<col1trigger>();
    SceneObject& rear = make("sensor2", &place, {0, 1.4f, kBusShortestRear + 1.0f});
    trigger_box(rear, {1.0f, 1.2f, 0.8f}, Vec3(0));
    c2 = rear.add_component<col2trigger>();
    // The parking icon: the bay marked on the road, and a "P" board over the bus's place.
    SceneObject& p = make("parkico", &place);
    draw(make("bay", &p, {0, 0.04f, 0}), MeshShape::Plane, {3.0f, 1, 13.0f}, {0.1f, 0.45f, 1.0f, 0.55f},
         {0, 0, -0.5f});
    draw(make("sign", &p, {0, 4.6f, 0}), MeshShape::Box, {1.4f, 1.4f, 0.1f}, {0.1f, 0.45f, 1.0f, 1});
    draw(make("letter", &p, {0, 4.6f, 0.07f}), MeshShape::Box, {0.3f, 0.9f, 0.04f}, Color::white());
    make("mapicon", &p, {0, -4.5f, 0}).set_layer(kMapLayer);
    draw(*p.find_child("mapicon"), MeshShape::Cylinder, {6, 0.2f, 6}, {0.1f, 0.45f, 1.0f, 1});
    icon = p;
}

// The pick-up stop: created at the current location's stop point when a job is chosen.
SceneObject& build_stop_template(float kerb) {
    SceneObject& t = engine().create_template("PickUpStop");
    auto& jt = t.add_component<jobtrigger>();
    add_parking(t, jt.col1code, jt.col2code, jt.parkico);
    for (int i = 0; i < kBoardingPassengers; ++i) {
        // On the sidewalk by the front door, facing the road.
        SceneObject& p = make("passenger" + std::to_string(i), &t, stop_waiting_spot(i % kWaitingSpots, kerb),
                              euler(0, -90, 0));
        draw_person(p, kCoats[i % 5]);
        p.add_component<Animator>().controller = "passenger";
        p.add_component<Rigidbody>().isKinematic = true;
        auto& body = p.add_component<CapsuleCollider>();
        body.radius = 0.25f;
        body.height = 1.7f;
        body.center = {0, 0.85f, 0};
        p.add_component<npc>().jobcode = jt;
        jt.peoples.push_back(p);
    }
    return t;
}

// The destination: moved to the job's stop point, live from 1 s after boarding until the payout.
SceneObject& build_destination(Finish*& finish_out) {
    // Before the first job it waits out of the way, where no road leads.
    SceneObject& d = make("Destination", nullptr, {0, -40, 2000});
    d.set_tag("Finish");
    auto& f = d.add_component<Finish>();
    add_parking(d, f.col1code, f.col2code, f.parkico);
    for (int i = 0; i < kLeavingPassengers; ++i) {
        SceneObject& t = engine().create_template("LeavingPassenger" + std::to_string(i));
        draw_person(t, kCoats[(i + 2) % 5]);
        t.add_component<Animator>().controller = "passenger";
        t.add_component<npcexit>();
        f.peoples.push_back(t);
    }
    finish_out = &f;
    return d;
}

// What each bus needs to carry a job: its doors and seated figures, the driver's steering, the
// companion, the passenger cameras beside its front door, and the map camera and icon above it.
void fit_bus(const BusParts& bus) {
    SceneObject& root = *bus.root;
    root.set_tag("Player");
    auto& doors = root.add_component<DoorOpen>();
    doors.busanimator = bus.animator;
    doors.yolcular = bus.passengers;
    doors.opensound = bus.door_open_sound;
    doors.closesound = bus.door_close_sound;
    doors.whelcolfr = bus.wheel_front_right;
    doors.whelcolrr = bus.wheel_rear_right;
    // The driver's steering reads the controller on the bus itself.
    root.add_component<Driver>().Driveranimator = bus.driver_animator;
    if (bus.companion) {
        auto& girl = bus.companion->add_component<girlsitanim>();
        girl.girlanimator = bus.companion_animator;
        girl.sesler = {"voice1", "voice2", "voice3"};
        girl.sescalici = bus.companion_voice;
    }

    // Two views of the boarding: from the sidewalk ahead of the door, and from behind it.
    const int map_and_lines = (1 << kMapLineLayer) | (1 << kMapLayer);
    SceneObject& c1 = make("PassengerCamera", &root, {4.8f, 2.3f, 11.0f});
    c1.set_local_rotation(look_rotation(Vec3(1.4f, 1.2f, kFrontDoorZ) - c1.local_position()));
    c1.set_tag("yolcucam");
    auto& cam1 = c1.add_component<Camera>();
    cam1.fieldOfView = 50;
    cam1.depth = 1;
    cam1.cullingMask = ~kMapLayers;
    cam1.set_enabled(false);
    SceneObject& c2 = make("PassengerCamera2", &root, {4.2f, 2.6f, -1.0f});
    c2.set_local_rotation(look_rotation(Vec3(1.4f, 1.2f, kFrontDoorZ) - c2.local_position()));
    c2.set_tag("yolcucam2");
    auto& cam2 = c2.add_component<Camera>();
    cam2.fieldOfView = 55;
    cam2.depth = 1;
    cam2.cullingMask = ~kMapLayers;
    cam2.set_enabled(false);

    // The map: looking down from high above, turning with the bus; it sees only the map layers.
    SceneObject& map = make("MapCamera", &root, {0, 150, 0}, euler(90, 0, 0));
    auto& mc = map.add_component<Camera>();
    mc.orthographic = true;
    mc.orthographicSize = 110;
    mc.nearClipPlane = 1;
    mc.farClipPlane = 400;
    mc.cullingMask = map_and_lines;
    mc.depth = 5;
    mc.clearFlags = CameraClear::SolidColor;
    mc.clearColor = {0.12f, 0.14f, 0.16f, 1};
    mc.viewport = {0.795f, 0.45f, 0.19f, 0.24f};
    mc.maxLinePixels = 5;
    SceneObject& icon = make("MapIcon", &root, {0, -6, 0});
    icon.set_layer(kMapLayer);
    draw(icon, MeshShape::Box, {7, 0.3f, 14}, {1, 0.85f, 0.1f, 1});
}

// The roads again, flat and below the ground, on the map layer: what the map camera draws.
void build_map_roads(const CityParts& city, Vec3& lowest, Vec3& highest) {
    lowest = Vec3(1e9f);
    highest = Vec3(-1e9f);
    // Drawn flat, without the sun's shading.
    if (auto m = Material::get("map")) m->shader = "unlit";
    SceneObject& map = make("MapRoads", nullptr, {0, -8, 0});
    std::vector<MeshRenderer*> roads;
    if (city.roads) city.roads->get_components_in_children(roads);
    int n = 0;
    for (MeshRenderer* r : roads) {
        if (!r->mesh) continue;
        SceneObject& piece = make("MapRoad" + std::to_string(n++), &map);
        piece.set_layer(kMapLayer);
        piece.set_pose(r->object().position() + Vec3(0, -8, 0), r->object().rotation());
        auto& copy = piece.add_component<MeshRenderer>();
        copy.shape = r->shape;
        auto flat = std::make_shared<Mesh>();
        flat->vertices = r->mesh->vertices;
        flat->indices = r->mesh->indices;
        copy.mesh = flat;
        copy.size = r->size;
        copy.center = r->center;
        copy.color = {0.72f, 0.75f, 0.8f, 1};
        copy.material = "map";
        for (const Vec3& v : flat->vertices) {
            const Vec3 at = r->object().transform_point(v);
            lowest = glm::min(lowest, at);
            highest = glm::max(highest, at);
        }
    }
    if (n == 0) lowest = highest = Vec3(0);
}

}  // namespace

GameplayMissions build_gameplay_missions(GameplayWorld& world, GamePlayUi& ui) {
    Engine& e = engine();
    GameplayMissions out;
    const CityParts& city = world.city;

    // The player's vehicle is the bus the spawner keeps on; the chase camera follows it.
    SceneObject& vehicles = make("VehicleSceneManager");
    auto& scene_manager = vehicles.add_component<VehicleSceneManager>();
    out.vehicles = scene_manager;
    if (ui.speedtex) {
        auto& speedometer = ui.speedtex->object().add_component<SpeedDisplay>();
        speedometer.vehicles = scene_manager;
        speedometer.speedText = ui.speedtex;
    }
    if (world.vehicle_camera) world.vehicle_camera->target.reset();
    if (world.camera)
        if (auto* cam = world.camera->get_component<Camera>()) cam->cullingMask = ~kMapLayers;
    for (const BusParts& bus : world.buses) fit_bus(bus);
    build_map_roads(city, out.map_min, out.map_max);

    // Sounds the stops share, the engine key and cruise control.
    SceneObject& shared = make("GameManager");
    auto& gm = shared.add_component<GameManager>();
    gm.drivecanvas = ui.drivecanvas;
    gm.molases = sound(make("WaitingSound", &shared), "ambience", true);
    gm.otobusbildirses = sound(make("Announcement", &shared), "chime");

    SceneObject& drive = *ui.drivecanvas;
    // Above the steering wheel (the largest of the steering controls), so it clears every mode.
    Button& cruise_button =
        ui::button(drive, "CruiseButton", "CRUISE", "bl", 30, 280, 130, 56, ui::kButton, 20);
    SceneObject& held = ui::text(drive, "TargetSpeed", "", "bl", 170, 290, 90, 36, 26).object();
    SceneObject& slow =
        ui::text(drive, "LowSpeed", "Too slow for cruise", "b", 0, 226, 360, 34, 24, {1, 0.4f, 0.3f, 1})
            .object();
    auto& cruise = make("CruiseControl").add_component<cruisecontrol>();
    cruise.scenecode = scene_manager;
    cruise.gascode = ui.gas;
    cruise.cruisimage = cruise_button.object().get_component<Image>();
    cruise.targetspeedtex = held;
    cruise.lowspeedtex = slow;
    cruise_button.bind(cruise, "cruiseopen");
    out.cruisebutton = cruise_button;
    // Either pedal ends cruise control. The cancel goes first, so a held gas pedal stays down after it.
    for (Ref<Button>* pedal : {&ui.gasbutton, &ui.brakebutton})
        if (*pedal)
            (*pedal)->onDown.insert((*pedal)->onDown.begin(), {Ref<Component>(cruise), "cruiseiptal"});
    gm.cruisecode = cruise;

    auto& key = make("EngineStart").add_component<EngineStart>();
    key.scenecode = scene_manager;
    key.key = ui.key;
    key.enginestopsound = sound(key.object(), "engine_stop");
    // The stop sound plays for a running engine, so it goes before the key turns it off.
    if (ui.enginestart)
        ui.enginestart->onClick.insert(ui.enginestart->onClick.begin(),
                                       {Ref<Component>(key), "enginestopses"});

    // The board and the bus spawner.
    SceneObject& board_object = make("MissionSystem");
    auto& board = board_object.add_component<MissionSystem>();
    out.board = board;
    SceneObject& guide = make("StartLine", &board_object);
    guide.set_layer(kMapLineLayer);
    auto& guide_line = guide.add_component<LineRenderer>();
    guide_line.color = {0.2f, 1, 0.4f, 1};
    guide.add_component<LineWayPoint>().CheckPoints.resize(2);
    board.startliner = guide;
    board.jobtriggers = city.job_triggers;
    board.notice = ui.notice;
    board.noticeintrailer = ui.noticeintrailer;
    board.noticetarget = ui.noticetarget;
    board.noticemoneytex = ui.noticemoneytex;
    board.trailerpoints = city.stop_points;
    out.stop_template = build_stop_template(city.kerb_height);
    board.jobtrigger = out.stop_template;
    board.MissionTargets.resize(5);
    board.MissionDistanceTex = ui.MissionDistanceTex;
    board.MissionMoneyTex = ui.MissionMoneyTex;
    board.missionmoney.assign(5, 0);
    board.attachsound = make("PassengersTalking", &board_object);
    sound(*board.attachsound, "ambience", true).playOnAwake = true;
    board.attachsound->set_active(false);
    board.adscoming = ui.adscoming;
    board.busortala = ui.busortala;
    board.trackui = ui.trackui;

    Finish* finish = nullptr;
    out.destination = build_destination(finish);
    out.finish = finish;
    finish->missioncode = board;
    finish->JobTriggers = city.job_triggers;
    finish->DriveCam = world.camera;
    board.FinishObject = out.destination;

    // The result panel pays; its double pay shows again each time the panel opens.
    SceneObject& result_panel = *ui.finishcanvas;
    auto& result = result_panel.add_component<FinishCanvas>();
    result.moneytex = ui.moneytex;
    result.totalmoneytex = ui.totalmoneytex;
    result.adsmonettex = ui.adsmonettex;
    out.result = result;
    board.finishcode = result;
    SceneObject& radio = make("Radio");
    result_panel.add_component<finishses>().RadioSes = sound(radio, "radio", true);
    if (ui.doublepay) {
        ui.doublepay->bind(result, "moneyx2");
        auto& hide = ui.doublepay->object().add_component<PanelSwitch>();
        hide.target = ui.doublepay->object();
        ui.doublepay->bind(hide, "hide");
        result_panel.add_component<oneable>().acilcak = ui.doublepay->object();
        // A flash for a second after the pay is doubled, where the button was (it hides once used).
        SceneObject& flash =
            ui::image(result_panel, "DoubledFlash", "c", 0, 80, 380, 60, ui::kAccent).object();
        ui::text(flash, "Text", "Pay doubled!", "fill", 0, 0, 0, 0, 30, {0.1f, 0.12f, 0.16f, 1});
        flash.add_component<kapat>();
        flash.set_active(false);
        auto& show = flash.add_component<PanelSwitch>();
        show.target = flash;
        ui.doublepay->bind(show, "show");
    }
    make("LevelProgress").add_component<LevelProgress>();

    SceneObject& spawner_object = make("CarManager");
    auto& spawner = spawner_object.add_component<CarManager>();
    for (const BusParts& bus : world.buses) {
        spawner.Cars.push_back(bus.root);
        spawner.navmesh.push_back(bus.navigator);
    }
    spawner.spawnpoints = city.spawn_points;
    spawner.missioncode = board;
    spawner.trafficpool = city.traffic_pool;
    out.spawner = spawner;

    // Task triggers: arriving at a location's start marker opens its board; a bus paid off at its stop
    // tells the board where it stands.
    for (size_t n = 0; n < city.task_triggers.size(); ++n)
        city.task_triggers[n]->add_component<TaskStart>().SetSpawnPoint = static_cast<int>(n);
    for (size_t n = 0; n < city.stop_triggers.size(); ++n)
        city.stop_triggers[n]->add_component<TaskStartFinish>().SetSpawnPoint = static_cast<int>(n);

    // The route line on the map, with the watchdog that rebuilds it when it stalls.
    auto make_route_line = [](SceneObject& line) {
        line.set_tag("linerenderer");
        auto& r = line.add_component<LineRenderer>();
        r.color = {1, 0.2f, 0.85f, 1};
        r.startWidth = r.endWidth = 50;
        r.set_enabled(false);
        line.add_component<linerender>().navmeshreset = 12;
    };
    SceneObject& watchdog = make("RouteLineWatchdog");
    SceneObject& route_template = e.create_template("RouteLine");
    make_route_line(route_template);
    SceneObject& route = make("RouteLine", &watchdog);
    make_route_line(route);
    auto& bug = watchdog.add_component<Linerenderbug>();
    bug.linerendertemplate = route_template;
    out.route_line = route;

    // The menu reaches the board and sets the driving camera's far distance.
    if (ui.menu) {
        ui.menu->missioncode = board;
        if (world.camera) ui.menu->gamecamera = world.camera->get_component<Camera>();
    }
    // A job button starts its job and gives the controls back.
    for (size_t k = 0; k < ui.jobbuttons.size() && k < 5; ++k) {
        ui.jobbuttons[k]->bind(board, "job" + std::to_string(k + 1));
        if (ui.menu) ui.jobbuttons[k]->bind(*ui.menu, "newmissionclose");
    }
    if (ui.changecamera && world.vehicle_camera) ui.changecamera->bind(*world.vehicle_camera, "changeCamera");
    return out;
}

}  // namespace citybus
