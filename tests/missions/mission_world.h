#pragma once
// The smallest driving world the mission tests need: flat ground, one bus built from the kit's parts
// (body "carcol", four wheels, doors, seated figures, door markers), the six locations with their
// start markers and stop points, the board, the bus spawner, a pick-up stop template with its
// passengers, the destination with its leaving passengers, the menu's panels, the passenger cameras
// and a task-trigger group. Frames are 1/60 s, fixed steps 0.02 s, as in the headless runner.

#include <functional>
#include <string>
#include <vector>

#include "bus/cruisecontrol.h"
#include "bus_bench.h"
#include "hud/menu_canvas.h"
#include "missions/car_manager.h"
#include "missions/col1trigger.h"
#include "missions/col2trigger.h"
#include "missions/door_open.h"
#include "missions/driver.h"
#include "missions/finish.h"
#include "missions/finish_canvas.h"
#include "missions/finishses.h"
#include "missions/jobtrigger.h"
#include "missions/mission_system.h"
#include "missions/npc.h"
#include "missions/npcexit.h"
#include "missions/task_start.h"
#include "missions/task_start_finish.h"
#include "navigation/line_way_point.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_names.h"
#include "platform/kits/blur/screen_blur.h"
#include "platform/kits/vehicle/pedal_input.h"
#include "platform/kits/vehicle/vehicle_camera.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/ui.h"
#include "state/game_manager.h"
#include "state/level_progress.h"

namespace citybus::testing {

struct WorldOptions {
    int boarding = 4;  // passengers waiting at each pick-up stop
    int leaving = 3;   // passengers leaving at the destination
    int seats = 6;     // seated figures in the bus
    bool level_progress = true;
};

// Stop point n; the start marker of location n stands 30 m behind it (the bus faces +z).
inline Vec3 stop_point(int n) {
    static const Vec3 points[6] = {{0, 0, 30},   {300.5f, 0, 0}, {-400, 0, 0},
                                   {0, 0, -400}, {400, 0, 400},  {-400, 0, -400}};
    return points[n];
}
inline Vec3 start_marker(int n) { return stop_point(n) + Vec3(0, 0, -30); }

// The world's objects, built into the running engine's scene (a test's own engine, or a scene
// being loaded by the headless runner).
class MissionParts {
public:
    explicit MissionParts(WorldOptions o = {}) : options(o) {
        register_game_clips();
        build();
    }

    WorldOptions options;
    Ref<SceneObject> bus, carcol, frontdoor, reardoor, body_anim, driver;
    std::vector<Ref<SceneObject>> seats;
    std::vector<Ref<WheelCollider>> wheels;  // front left, front right, rear left, rear right
    Ref<SceneObject> stop_template, destination, passenger_exit_template;
    std::vector<Ref<SceneObject>> stop_points, start_markers;
    Ref<MissionSystem> board;
    Ref<CarManager> cars;
    Ref<GameManager> gamemanager;
    Ref<cruisecontrol> cruise;
    Ref<PedalInput> gas;
    Ref<MenuCanvas> menu;
    Ref<FinishCanvas> result;
    Ref<AudioSource> radio, molases, announce;
    Ref<SceneObject> yolcucam, yolcucam2, drivecam, tasks;
    Ref<TaskStart> task_start;
    Ref<TaskStartFinish> task_start_finish;
    Ref<SceneObject> task_start_box, task_start_finish_box;

private:
    SceneObject& make(const std::string& name, SceneObject* parent = nullptr, Vec3 local = Vec3(0)) {
        SceneObject& o = citybus::engine().create_object(name, parent);
        o.set_local_position(local);
        return o;
    }
    Text& text(const std::string& name, SceneObject* parent) {
        return make(name, parent).add_component<Text>();
    }
    AudioSource& sound(const std::string& name, SceneObject* parent, const char* clip) {
        auto& s = make(name, parent).add_component<AudioSource>();
        s.clip = clip;
        return s;
    }
    // A parking area with its two sensors, 4 m ahead and behind of its middle.
    void add_parking(SceneObject& place, Ref<col1trigger>& c1, Ref<col2trigger>& c2) {
        auto& area = place.add_component<BoxCollider>();
        area.isTrigger = true;
        area.size = {8, 4, 16};
        area.center = {0, 2, 0};
        SceneObject& s1 = make("sensor1", &place, {0, 1.5f, 4});
        auto& b1 = s1.add_component<BoxCollider>();
        b1.isTrigger = true;
        c1 = s1.add_component<col1trigger>();
        SceneObject& s2 = make("sensor2", &place, {0, 1.5f, -4});
        auto& b2 = s2.add_component<BoxCollider>();
        b2.isTrigger = true;
        c2 = s2.add_component<col2trigger>();
    }

    void build_bus() {
        TestBus made = make_test_bus(citybus::engine(), start_marker(0));
        BusDoors fitted = fit_doors(citybus::engine(), made, options.seats);
        SceneObject& root = *made.root;
        bus = root;
        carcol = *made.carcol;
        for (auto* w : made.wheels) wheels.push_back(w);
        for (auto* s : fitted.seats) seats.push_back(s);
        body_anim = *fitted.body;
        driver = *fitted.driver;
        // Door trigger beside the front door, clear of the body so a climbing passenger never meets it.
        SceneObject& fd = make("frontdoor", &root, {2.15f, 1, 4.5f});
        fd.set_tag("frontdoor");
        auto& fdb = fd.add_component<BoxCollider>();
        fdb.isTrigger = true;
        fdb.size = {1.5f, 2, 1.2f};
        frontdoor = fd;
        make("frontlook", &root, {1.3f, 1, 4.5f}).set_tag("frontlook");
        make("rearlook", &root, {6, 0, -3}).set_tag("rearlook");
        SceneObject& rd = make("reardoor", &root, {2.2f, 0, -3});
        rd.set_tag("reardoor");
        reardoor = rd;
    }

    void build_stop_template() {
        SceneObject& t = citybus::engine().create_template("stop");
        stop_template = t;
        auto& jt = t.add_component<jobtrigger>();
        add_parking(t, jt.col1code, jt.col2code);
        SceneObject& icon = make("parkico", &t, {0, 4, 0});
        jt.parkico = icon;
        // Waiting at the kerb about 1.5 m from the door trigger, in boarding order.
        for (int i = 0; i < options.boarding; ++i) {
            float dz = (i % 2 ? -1.0f : 1.0f) * 0.6f * ((i + 1) / 2);
            SceneObject& p = make("passenger" + std::to_string(i), &t, {4.5f, 0, 4.5f + dz});
            p.add_component<Animator>().controller = "passenger";
            auto& s = p.add_component<SphereCollider>();
            s.radius = 0.2f;
            s.center = {0, 1, 0};
            p.add_component<npc>().jobcode = jt;
            jt.peoples.push_back(p);
        }
    }

    void build_destination(SceneObject& group) {
        SceneObject& d = make("destination");
        d.set_tag("Finish");
        d.set_position({0, 0, -1000});
        destination = d;
        auto& f = d.add_component<Finish>();
        add_parking(d, f.col1code, f.col2code);
        f.parkico = make("parkico", &d, {0, 4, 0});
        f.missioncode = board;
        f.JobTriggers = group;
        f.DriveCam = drivecam;
        SceneObject& leaving = citybus::engine().create_template("leaving");
        leaving.add_component<Animator>().controller = "passenger";
        leaving.add_component<npcexit>();
        passenger_exit_template = leaving;
        for (int i = 0; i < options.leaving; ++i) f.peoples.push_back(leaving);
        d.set_active(false);
    }

    void build() {
        make_ground(citybus::engine());
        make("listener").add_component<AudioListener>();
        build_bus();

        SceneObject& scene_manager = make("vehicles");
        scene_manager.add_component<VehicleSceneManager>().activeVehicle =
            bus->get_component<VehicleController>();

        SceneObject& cams = make("cameras");
        SceneObject& c1 = make("yolcucam", &cams);
        c1.set_tag("yolcucam");
        c1.add_component<Camera>().set_enabled(false);
        yolcucam = c1;
        SceneObject& c2 = make("yolcucam2", &cams);
        c2.set_tag("yolcucam2");
        c2.add_component<Camera>().set_enabled(false);
        yolcucam2 = c2;
        SceneObject& dc = make("DriveCam");
        dc.add_component<VehicleCamera>();
        dc.add_component<Camera>();
        drivecam = dc;

        // Menu panels.
        SceneObject& ui = make("ui");
        SceneObject& drive = make("drivecanvas", &ui);
        SceneObject& gas_pedal = make("gas", &drive);
        gas = gas_pedal.add_component<PedalInput>();
        SceneObject& missionpanel = make("missioncanvas", &ui);
        missionpanel.set_active(false);
        SceneObject& pause = make("pausecanvas", &ui);
        pause.set_active(false);
        SceneObject& fin = make("finishcanvas", &ui);
        auto& fc = fin.add_component<FinishCanvas>();
        fc.moneytex = text("moneytex", &fin);
        fc.totalmoneytex = text("totalmoneytex", &fin);
        fc.adsmonettex = text("adsmonettex", &fin);
        radio = sound("radio", &ui, "radio");
        fin.add_component<finishses>().RadioSes = radio;
        fin.set_active(false);
        result = fc;
        SceneObject& m = make("menu", &ui);
        auto& mc = m.add_component<MenuCanvas>();
        mc.drivecanvas = drive;
        mc.missioncanvas = missionpanel;
        mc.pausecanvas = pause;
        mc.finishcanvas = fin;
        mc.blurcode = m.add_component<ScreenBlur>();
        mc.blurcode->set_enabled(false);
        mc.Player = bus;
        menu = mc;

        // Shared references.
        SceneObject& gm = make("gamemanager");
        auto& g = gm.add_component<GameManager>();
        g.drivecanvas = drive;
        SceneObject& cc = make("cruise");
        auto& cruisec = cc.add_component<cruisecontrol>();
        cruisec.gascode = gas;
        cruisec.scenecode = scene_manager.get_component<VehicleSceneManager>();
        g.cruisecode = cruisec;
        g.molases = molases = sound("molases", &gm, "ambience");
        g.otobusbildirses = announce = sound("otobusbildirses", &gm, "chime");
        gamemanager = g;
        cruise = cruisec;

        // Locations.
        SceneObject& places = make("locations");
        for (int n = 0; n < 6; ++n) {
            stop_points.push_back(make("StopPoint" + std::to_string(n), &places, stop_point(n)));
            start_markers.push_back(make("SpawnPoint" + std::to_string(n), &places, start_marker(n)));
        }

        // The board.
        SceneObject& b = make("board");
        auto& ms = b.add_component<MissionSystem>();
        board = ms;
        SceneObject& liner = make("startliner", &b);
        liner.add_component<LineRenderer>();
        liner.add_component<LineWayPoint>().CheckPoints.resize(2);
        ms.startliner = liner;
        ms.notice = make("notice", &b);
        ms.noticeintrailer = make("noticeintrailer", &*ms.notice);
        ms.noticetarget = make("noticetarget", &*ms.notice);
        ms.noticemoneytex = text("noticemoneytex", &*ms.notice);
        ms.notice->set_active(false);
        ms.noticeintrailer->set_active(false);
        ms.noticetarget->set_active(false);
        ms.trailerpoints = stop_points;
        build_stop_template();
        ms.jobtrigger = stop_template;
        ms.MissionTargets.resize(5);
        for (int k = 0; k < 5; ++k) {
            ms.MissionDistanceTex.push_back(text("distance" + std::to_string(k), &missionpanel));
            ms.MissionMoneyTex.push_back(text("pay" + std::to_string(k), &missionpanel));
        }
        ms.missionmoney.assign(5, 0);
        ms.finishcode = fc;
        ms.attachsound = make("attachsound", &b);
        ms.adscoming = make("adscoming", &b);
        ms.adscoming->set_active(false);
        ms.busortala = make("busortala", &b);
        ms.trackui = make("trackui", &b);

        // Task triggers (armed while no job runs), away from every stop and start marker.
        SceneObject& group = make("jobtriggers");
        tasks = group;
        ms.jobtriggers = group;
        SceneObject& ts = make("taskstart2", &group, stop_point(2) + Vec3(0, 0, 60));
        auto& tsb = ts.add_component<BoxCollider>();
        tsb.isTrigger = true;
        tsb.size = {6, 4, 6};
        tsb.center = {0, 2, 0};
        task_start = ts.add_component<TaskStart>();
        task_start->SetSpawnPoint = 2;
        task_start_box = ts;
        SceneObject& tf = make("taskstartfinish4", &group, stop_point(4) + Vec3(0, 0, 60));
        auto& tfb = tf.add_component<BoxCollider>();
        tfb.isTrigger = true;
        tfb.size = {6, 4, 6};
        tfb.center = {0, 2, 0};
        task_start_finish = tf.add_component<TaskStartFinish>();
        task_start_finish->SetSpawnPoint = 4;
        task_start_finish_box = tf;

        build_destination(group);
        ms.FinishObject = destination;

        SceneObject& spawner = make("carmanager");
        auto& cm = spawner.add_component<CarManager>();
        cm.Cars = {bus};
        cm.spawnpoints = start_markers;
        cm.navmesh = {make("navigator")};
        cm.missioncode = board;
        cm.trafficpool = make("trafficpool");
        cars = cm;

        if (options.level_progress) make("levelprogress").add_component<LevelProgress>();
    }
};

struct EngineHolder {
    Engine engine;
};

class MissionWorld : public EngineHolder, public MissionParts {
public:
    explicit MissionWorld(WorldOptions o = {}) : MissionParts(o) {}

    // --- time ---
    static constexpr double kFrame = 1.0 / 60.0;
    void frame() {
        engine.frame(kFrame);
        if (after_frame) after_frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void seconds(double s) {
        double until = engine.time().time + s - 1e-9;
        while (engine.time().time < until) frame();
    }
    // Frames until `done` holds (checked after each frame); false if `limit` seconds pass first.
    bool run_until(const std::function<bool()>& done, double limit = 30) {
        double until = engine.time().time + limit;
        while (!done()) {
            if (engine.time().time >= until) return false;
            frame();
        }
        return true;
    }
    double now() const { return engine.time().time; }
    // Game time of the last fixed step: when a step's trigger or FixedUpdate acted.
    double step_time() const { return engine.time().fixed_time; }

    // After the first frame: the bus stands at location `n` and the board knows it (the spawner's
    // draw is random; tests choose the location).
    void start_at(int n) {
        board->spawnpoint = n;
        bus->set_pose(start_marker(n), Quat(1, 0, 0, 0));
        bus->get_component<Rigidbody>()->teleport(start_marker(n), Quat(1, 0, 0, 0));
    }
    // Scene start up to the board's list (0.3 s) with the bus at location `n`.
    void start(int n = 0) {
        frame();
        start_at(n);
        seconds(0.4);
    }

    // Puts the bus on a parking area's pose so both sensors hold it, at rest.
    void park_at(const SceneObject& place) {
        bus->get_component<Rigidbody>()->teleport(place.position() + Vec3(0, 0.1f, 0), place.rotation());
    }
    void drive_away(Vec3 where) { bus->get_component<Rigidbody>()->teleport(where, Quat(1, 0, 0, 0)); }

    // The road of one job up to the destination: job k from where the bus stands, parked at the stop
    // once the spawn hold is over, all passengers aboard, and on to the live destination. False if a
    // stage does not come within its time.
    bool board_passengers(int k = 1) {
        board->call("job" + std::to_string(k));
        seconds(1.1);
        jobtrigger* s = stop();
        if (!s) return false;
        park_at(s->object());
        return run_until([&] { return board->missionstarted; }, 20);
    }
    bool reach_destination(int k = 1) {
        if (!board_passengers(k)) return false;
        if (!run_until([&] { return destination->active_in_hierarchy(); }, 2)) return false;
        park_at(*destination);
        return true;
    }
    // Frames until the result panel opens.
    bool until_paid(double limit = 15) {
        return run_until([&] { return result->object().active_in_hierarchy(); }, limit);
    }

    jobtrigger* stop() const { return engine.find<jobtrigger>(); }
    DoorOpen& door() const { return *bus->get_component<DoorOpen>(); }
    VehicleController& controller() const { return *bus->get_component<VehicleController>(); }
    Rigidbody& body() const { return *bus->get_component<Rigidbody>(); }
    bool camera_enabled(const Ref<SceneObject>& cam) const { return cam->get_component<Camera>()->enabled(); }
    int money() { return engine.save().get_int("money"); }

    std::function<void()> after_frame;
};

}  // namespace citybus::testing
