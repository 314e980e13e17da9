// One fixed step of the driving scene: a bus driving round on the ground among a level layout of
// 500 colliders, with and without the layout switched off and on again every frame (the driving
// scene's level manager does that). The physics world's share of the toggling must be nil: the
// toggled frame should cost the plain step plus the engine's own switching, and nothing more.

#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace citybus {
namespace {

struct DrivingScene {
    DrivingScene() {
        SceneObject& ground = engine.create_object("ground");
        ground.set_position({0, -1, 0});
        ground.add_component<BoxCollider>().size = {4000, 2, 4000};

        SceneObject& bus = engine.create_object("bus");
        auto& rb = bus.add_component<Rigidbody>();
        rb.mass = 12000;
        rb.centerOfMass = {0, 0.85f, 0.3f};
        SceneObject& carcol = engine.create_object("carcol", &bus);
        carcol.set_local_position({0, 1.85f, 0});
        carcol.add_component<BoxCollider>().size = {2.5f, 2.7f, 12};
        auto& vc = bus.add_component<VehicleController>();
        Vec3 at[] = {
            {-1.05f, 0.75f, 3.9f}, {1.05f, 0.75f, 3.9f}, {-1.05f, 0.75f, -2.7f}, {1.05f, 0.75f, -2.7f}};
        for (int i = 0; i < 4; ++i) {
            SceneObject& w = engine.create_object("wheel", &bus);
            w.set_local_position(at[i]);
            auto& wc = w.add_component<WheelCollider>();
            wc.spring = 350000;
            wc.damper = 30000;
            (i < 2 ? vc.frontWheels : vc.rearWheels).push_back(&wc);
        }
        vc.maxspeed = 50;
        vc.drive({1, 0, 0.3f, 0});

        layout = &engine.create_object("layout");
        for (int i = 0; i < 500; ++i) {
            SceneObject& c = engine.create_object("piece", layout);
            c.set_position({static_cast<float>(i % 25) * 6 - 75, 1, static_cast<float>(i / 25) * 6 + 100});
            auto& box = c.add_component<BoxCollider>();
            box.size = {2, 2, 2};
            box.isTrigger = i % 10 == 0;
        }
        for (int i = 0; i < 300; ++i) engine.frame(0.02);  // under way
    }
    Engine engine;
    SceneObject* layout = nullptr;
};

void BM_DrivingStep(benchmark::State& state) {
    DrivingScene scene;
    for (auto _ : state) scene.engine.frame(0.02);
    state.counters["bodies_added"] = static_cast<double>(physics().stats().bodies_added);
}
BENCHMARK(BM_DrivingStep);

void BM_DrivingStepLayoutToggledEveryFrame(benchmark::State& state) {
    DrivingScene scene;
    uint64_t removed = physics().stats().colliders_removed;
    for (auto _ : state) {
        scene.layout->set_active(false);
        scene.layout->set_active(true);
        scene.engine.frame(0.02);
    }
    // The world did no work for the toggling.
    state.counters["colliders_removed"] = static_cast<double>(physics().stats().colliders_removed - removed);
}
BENCHMARK(BM_DrivingStepLayoutToggledEveryFrame);

// The engine's own share: switching the layout off and on with no step at all (1000 hooks).
void BM_LayoutToggleAlone(benchmark::State& state) {
    DrivingScene scene;
    for (auto _ : state) {
        scene.layout->set_active(false);
        scene.layout->set_active(true);
    }
}
BENCHMARK(BM_LayoutToggleAlone);

}  // namespace
}  // namespace citybus
