#pragma once
// What the mission components reach on the player's bus, and the switches they flip on scene objects
// that a scene may leave unwired.

#include "platform/engine.h"

namespace citybus {

class Collider;
class DoorOpen;
class VehicleController;
enum class RigidbodyConstraints : int;

// Every trigger of the game knows the bus by the name of its body's object, not by tag.
inline constexpr const char* kBusBody = "carcol";
bool is_bus_body(const Collider& other);

inline void show(const Ref<SceneObject>& object, bool on) {
    if (object) object->set_active(on);
}

// The enabled flag of the Camera on a passenger-camera object.
void camera_on(const Ref<SceneObject>& camera, bool on);

// Parts of the bus (on its object or below); null, with a log line, when the bus lacks them.
DoorOpen* bus_door(SceneObject* bus);
VehicleController* bus_controller(SceneObject* bus);
// The hold on a bus or trailer: its Rigidbody's constraints.
void hold_body(SceneObject* body, RigidbodyConstraints constraints);

// Stops hand the engine back running: the kit's start sequence, with the running flag set at once.
void restart_engine(SceneObject* bus);

}  // namespace citybus
