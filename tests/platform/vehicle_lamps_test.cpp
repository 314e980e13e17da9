/*
 * Checks that a vehicle's flags drive its lamp and exhaust. Each test builds its own bench, sets
 * flags on the controller, steps the engine and reads the light's intensity or the emitter's
 * state.
 */
#include <gtest/gtest.h>

#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_exhaust.h"
#include "platform/kits/vehicle/vehicle_light.h"
#include "platform/render/light.h"
#include "platform/render/particle_emitter.h"

namespace citybus::testing {
namespace {

// A vehicle with no body (its flags are the test's) and a lamp and an exhaust on children.
struct LampBench {
    // The lamp hangs two levels below the vehicle and the pipe one, so the controller is not
    // always on the direct parent. The light starts dark, so a fade is measured from 0.
    LampBench() {
        SceneObject& bus = e.create_object("bus");
        car = bus.add_component<VehicleController>();
        SceneObject& lamps = e.create_object("lamps", &bus);
        SceneObject& l = e.create_object("lamp", &lamps);
        light = l.add_component<Light>();
        light->intensity = 0;
        l.add_component<VehicleLight>().onIntensity = 1.6f;
        SceneObject& pipe = e.create_object("pipe", &bus);
        smoke = pipe.add_component<ParticleEmitter>();
        pipe.add_component<VehicleExhaust>();
    }
    void steps(int n) {
        // Each step is 0.02 s, so 100 steps are 2 s.
        for (int i = 0; i < n; ++i) e.frame(0.02);
    }
    // Declared before the refs, so it is built first and destroyed last.
    Engine e;
    Ref<VehicleController> car;
    Ref<Light> light;
    Ref<ParticleEmitter> smoke;
};

TEST(VehicleLight, FadesInWithTheLowBeamAndOutWithoutIt) {
    LampBench b;
    b.steps(5);
    EXPECT_EQ(b.light->intensity, 0);
    b.car->lowBeam = true;
    b.steps(1);
    EXPECT_GT(b.light->intensity, 0);
    // One step must land strictly between 0 and 0.3: the fade has begun but has not jumped to 1.6.
    EXPECT_LT(b.light->intensity, 0.3f) << "a lamp warms through every level";
    b.steps(100);
    EXPECT_FLOAT_EQ(b.light->intensity, 1.6f);
    b.car->lowBeam = false;
    b.steps(1);
    EXPECT_LT(b.light->intensity, 1.6f);
    EXPECT_GT(b.light->intensity, 0.3f);
    b.steps(100);
    EXPECT_EQ(b.light->intensity, 0);
}

TEST(VehicleExhaust, SmokesWhileTheEngineRunsThickerWithTheThrottle) {
    LampBench b;
    b.car->engineRunning = false;
    b.steps(1);
    EXPECT_FALSE(b.smoke->emission);
    b.car->engineRunning = true;
    b.steps(1);
    EXPECT_TRUE(b.smoke->emission);
    // The rate is 12 without throttle and 45 at full throttle.
    EXPECT_FLOAT_EQ(b.smoke->rate, 12);
    b.car->throttleInput = 1;
    b.steps(1);
    EXPECT_FLOAT_EQ(b.smoke->rate, 45);
    b.car->engineRunning = false;
    b.steps(1);
    EXPECT_FALSE(b.smoke->emission);
}

}  // namespace
}  // namespace citybus::testing
