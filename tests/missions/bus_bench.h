#pragma once
// A bus on flat ground, the scene's vehicle manager pointing at it, and the headless runner's clock
// (frames of 1/60 s, fixed steps of 0.02 s): enough for the bus's own components.

#include <functional>
#include <string>
#include <vector>

#include "../platform/physics_fixtures.h"
#include "missions/door_open.h"
#include "missions/driver.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_names.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"

namespace citybus::testing {

// What a bus template adds to the bare bus: the door animation and sounds, the seated figures, the
// two right wheels for the step-in dip, and the driver figure.
struct BusDoors {
    DoorOpen* door = nullptr;
    SceneObject* body = nullptr;    // carries the "bus" animator
    SceneObject* driver = nullptr;  // carries the "driver" animator
    std::vector<SceneObject*> seats;
};

inline BusDoors fit_doors(Engine& e, TestBus& bus, int seats) {
    register_game_clips();
    BusDoors d;
    SceneObject& root = *bus.root;
    d.body = &e.create_object("body", &root);
    d.body->add_component<Animator>().controller = "bus";
    d.driver = &e.create_object("driver", &root);
    d.driver->set_local_position({-0.6f, 1.2f, 5});
    d.driver->add_component<Animator>().controller = "driver";
    d.door = &root.add_component<DoorOpen>();
    d.door->busanimator = d.body->get_component<Animator>();
    for (int i = 0; i < seats; ++i) {
        SceneObject& seat = e.create_object("seat" + std::to_string(i), &root);
        seat.set_local_position({0.6f, 1.4f, 3.0f - i});
        d.seats.push_back(&seat);
        d.door->yolcular.push_back(seat);
    }
    auto sound = [&](const char* name, const char* clip) -> AudioSource& {
        auto& s = e.create_object(name, &root).add_component<AudioSource>();
        s.clip = clip;
        return s;
    };
    d.door->opensound = sound("opensound", "door_open");
    d.door->closesound = sound("closesound", "door_close");
    d.door->whelcolfr = bus.wheels[1];
    d.door->whelcolrr = bus.wheels[3];
    root.add_component<Driver>().Driveranimator = d.driver->get_component<Animator>();
    return d;
}

class BusBench {
public:
    explicit BusBench(Vec3 at = Vec3(0)) {
        register_game_clips();
        make_ground(engine);
        bus = make_test_bus(engine, at);
        engine.create_object("vehicles").add_component<VehicleSceneManager>().activeVehicle = bus.controller;
    }

    static constexpr double kFrame = 1.0 / 60.0;
    void frame() { engine.frame(kFrame); }
    void seconds(double s) {
        double until = engine.time().time + s - 1e-9;
        while (engine.time().time < until) frame();
    }
    // Frames until `done` holds; false if `limit` seconds pass first.
    bool run_until(const std::function<bool()>& done, double limit) {
        double until = engine.time().time + limit;
        while (!done()) {
            if (engine.time().time >= until) return false;
            frame();
        }
        return true;
    }
    double now() const { return engine.time().time; }

    Engine engine;
    TestBus bus;
};

}  // namespace citybus::testing
