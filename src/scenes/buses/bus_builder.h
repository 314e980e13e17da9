#pragma once
// The five buses of the driving scene, in the garage's order: "Bus0" the 12 m city bus, "Bus1" the
// long articulated one, "Bus2" the midi bus, "Bus3" the double-decker and "Bus4" the coach. All five
// stay in the scene; the bus spawner switches off the four that were not chosen.
//
// Every bus has its origin on the ground on its centre line, 6 m behind its front bumper (kBusFront in
// city_layout.h), and faces +z: the front with its door and the driver's cab is the same on all five,
// so a stop fits them all; they differ behind it. Models are primitives.

#include <string>
#include <vector>

#include "garage/tune_system.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/light.h"
#include "platform/render/text_mesh.h"

namespace citybus {

inline constexpr int kBusCount = 5;

struct BusParts {
    int number = 0;
    Ref<SceneObject> root;  // "Bus<n>"
    Ref<Rigidbody> body;
    Ref<VehicleController> controller;
    // Controller "bus" with the states "opendoor" and "closedoor" (DoorOpen.busanimator).
    Ref<Animator> animator;
    Ref<SceneObject> carcol;  // the body's collider, the name every trigger knows the bus by
    // Front left, front right, then each axle behind it, left before right.
    std::vector<Ref<WheelCollider>> wheels;
    Ref<WheelCollider> wheel_front_right;  // the door side's wheels that dip as passengers step in
    Ref<WheelCollider> wheel_rear_right;
    std::vector<Ref<SceneObject>> wheel_meshes;  // same order as `wheels`
    std::vector<Ref<SceneObject>> rims;          // rim set 0's rim on each wheel mesh, same order
    // Tagged "frontdoor": a trigger volume at the front door reaching 1 m out over the kerb.
    Ref<SceneObject> front_door;
    Ref<SceneObject> front_look;  // "frontlook": inside the door, what a boarding passenger faces
    Ref<SceneObject> rear_door;   // "reardoor": outside the rear door, where leaving passengers appear
    Ref<SceneObject> rear_look;   // "rearlook": what a leaving passenger turns to face
    Ref<SceneObject> front_door_leaf, rear_door_leaf;  // the door panels
    Ref<SceneObject> fuel_cap;                         // "fuelcube", left side
    Ref<SceneObject> fuel_cap2;                        // "fuelcube2", right side
    // The dashboard's fuel gauge: the needle turns about the bus's forward axis, from empty
    // (pointing left) through `fuel_sweep` degrees for a full tank; the lamp beside it.
    Ref<SceneObject> fuel_needle;
    Ref<SceneObject> fuel_lamp;
    float fuel_sweep = 180;
    Ref<SceneObject> navigator;  // "navigator", at the bus's origin (CarManager.navmesh entry)
    Ref<NavMeshAgent> agent;
    // Seated figures in boarding order (DoorOpen.yolcular); switched off until passengers board.
    std::vector<Ref<SceneObject>> passengers;
    Ref<SceneObject> companion;        // the companion's seat figure; off until the garage's choice shows it
    Ref<Animator> companion_animator;  // controller "companion" (bools "anim1" to "anim3")
    Ref<AudioSource> companion_voice;
    Ref<SceneObject> driver;
    Ref<Animator> driver_animator;  // controller "driver", float "steer"
    Ref<SceneObject> steering_wheel;
    Ref<SceneObject> hood_camera;  // the cab view's eye (also VehicleController.hoodCameraPoint)
    Ref<SceneObject> headlights;   // switched on for the low beam
    std::vector<Ref<Light>> headlight_lights;
    Ref<AudioSource> engine_sound;      // clip "engine"
    Ref<AudioSource> engine_high_off;   // clip "engine_high_off"
    Ref<AudioSource> door_open_sound;   // clip "door_open"
    Ref<AudioSource> door_close_sound;  // clip "door_close"
    std::string paint;                  // the body's Material, which the garage's colour picker recolours
    // What the garage dresses the bus with (bus_tuning.h). TuneSystem on the root shows the stored
    // choice when it starts.
    std::vector<Ref<SceneObject>> rim_sets;    // "RimSet0".."RimSet9", each with WheelsOnEnable
    std::vector<Ref<SceneObject>> rim_pivots;  // "RimPivot" on each wheel mesh, same order as wheels
    std::vector<Ref<SceneObject>> spoilers;    // "Spoiler0" (none) .. "Spoiler5"
    std::string spoiler_paint;                 // the spoilers' Material, which follows `paint`
    Ref<TuneSystem> tune;
    Ref<SceneObject> front_plate, rear_plate;  // each with PlakaYaz printing the stored text
    Ref<TextMesh> front_plate_text, rear_plate_text;
};

// Builds bus n (0 to 4) standing at the origin. Its sounds name the game's clips (clip_names.h).
BusParts build_bus(int number, SceneObject* parent = nullptr);
std::vector<BusParts> build_buses(SceneObject* parent = nullptr);

// Length from front bumper to rear bumper of bus n.
float bus_length(int number);

}  // namespace citybus
