#pragma once
// Small scenes for the physics and vehicle tests: a flat ground, boxes, a trigger recorder and a
// city bus put together from the kit's parts the way the bus templates will be.

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/wheel_collider.h"

namespace citybus::testing {

// Writes every trigger event it gets as "<own object>:<kind>:<other object>@<step>".
class TriggerLog : public Behaviour<TriggerLog> {
public:
    static void describe(Describe<TriggerLog>&) {}
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    void OnTriggerEnter(Collider& other) override { note("enter", other); }
    void OnTriggerStay(Collider& other) override { note("stay", other); }
    void OnTriggerExit(Collider& other) override { note("exit", other); }

private:
    // Numbered as the step that sends it (1 for the first); outside a step, the steps done so far.
    void note(const char* kind, Collider& other) {
        const TimeState& t = engine().time();
        lines().push_back(object().name() + ":" + kind + ":" + other.object().name() + "@" +
                          std::to_string(t.fixed_step_count + (t.in_fixed_step ? 1 : 0)));
    }
};

// A 4 km square of flat ground whose top is at y = 0.
inline SceneObject& make_ground(Engine& e) {
    SceneObject& g = e.create_object("ground");
    g.set_position({0, -1, 0});
    g.add_component<BoxCollider>().size = {4000, 2, 4000};
    return g;
}

inline SceneObject& make_box_body(Engine& e, const std::string& name, Vec3 pos, float mass = 10) {
    SceneObject& o = e.create_object(name);
    o.set_position(pos);
    o.add_component<Rigidbody>().mass = mass;
    o.add_component<BoxCollider>();
    return o;
}

struct TestBus {
    SceneObject* root = nullptr;
    SceneObject* carcol = nullptr;
    Rigidbody* body = nullptr;
    VehicleController* controller = nullptr;
    std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right
};

// A 12 m city bus standing on the ground at `pos`: 12000 kg, centre of mass low, body collider on a
// child named "carcol", front wheels steer, rear wheels drive.
inline TestBus make_test_bus(Engine& e, Vec3 pos) {
    TestBus bus;
    SceneObject& root = e.create_object("bus");
    root.set_position(pos);
    bus.root = &root;
    bus.body = &root.add_component<Rigidbody>();
    bus.body->mass = 12000;
    bus.body->centerOfMass = {0, 0.85f, 0.3f};
    bus.body->angularDrag = 0.05f;
    SceneObject& carcol = e.create_object("carcol", &root);
    carcol.set_local_position({0, 1.85f, 0});
    carcol.add_component<BoxCollider>().size = {2.5f, 2.7f, 12};
    bus.carcol = &carcol;
    const char* names[] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
    Vec3 at[] = {{-1.05f, 0.75f, 3.9f}, {1.05f, 0.75f, 3.9f}, {-1.05f, 0.75f, -2.7f}, {1.05f, 0.75f, -2.7f}};
    for (int i = 0; i < 4; ++i) {
        SceneObject& w = e.create_object(names[i], &root);
        w.set_local_position(at[i]);
        auto& wc = w.add_component<WheelCollider>();
        wc.radius = 0.5f;
        wc.suspensionDistance = 0.3f;
        wc.spring = 350000;
        wc.damper = 30000;
        bus.wheels.push_back(&wc);
    }
    bus.controller = &root.add_component<VehicleController>();
    bus.controller->frontWheels = {bus.wheels[0], bus.wheels[1]};
    bus.controller->rearWheels = {bus.wheels[2], bus.wheels[3]};
    return bus;
}

}  // namespace citybus::testing
