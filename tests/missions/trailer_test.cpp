/*
 * Checks how a trailer's freeze, lights and marker respond to hitching, once after the 3 s mark
 * and once before it. The scene is added to a bus bench, frames run so its components start, and
 * the bus is then teleported to the coupling. Once the link reports attached, the tests run on and
 * check the outcome.
 */
#include <gtest/gtest.h>

#include "bus_bench.h"
#include "missions/attached.h"
#include "missions/trailer_start.h"
#include "platform/kits/vehicle/trailer_link.h"

namespace citybus::testing {
namespace {

// A trailer: free for 3 s, then fully frozen until a bus hitches it; then free for good, its lights
// out; the marker watching it goes.
struct TrailerScene {
    explicit TrailerScene(BusBench& w) {
        SceneObject& t = w.engine.create_object("trailer");
        t.set_position({50, 1, 0});
        auto& rb = t.add_component<Rigidbody>();
        rb.mass = 3000;
        t.add_component<BoxCollider>().size = {2.4f, 1, 10};
        link = t.add_component<TrailerLink>();
        SceneObject& l = w.engine.create_object("leds", &t);
        leds = l;
        // Only the lights are assigned here; the component has to find the trailer link itself,
        // which the first test checks after one frame.
        auto& ts = t.add_component<TrailerStart>();
        ts.leds = l;
        trailer = t;
        SceneObject& m = w.engine.create_object("marker");
        m.add_component<attached>().trailercode = link;
        marker = m;
    }
    // Backs the bus up so its hitch point meets the trailer's coupling.
    void hitch(BusBench& w) {
        Vec3 coupling = trailer->transform_point(link->hitchPoint);
        // Subtracting the local hitch offset works only because the bus is placed unrotated. A
        // coupling at (50, 1, 5) and an offset of (0, 1, -5) would put the bus at (50, 0, 10).
        Vec3 bus_at = coupling - w.bus.controller->hitchPoint;
        w.bus.body->teleport(bus_at, Quat(1, 0, 0, 0));
    }
    RigidbodyConstraints constraints() const { return trailer->get_component<Rigidbody>()->constraints; }
    Ref<SceneObject> trailer, leds, marker;
    Ref<TrailerLink> link;
};

TEST(Trailers, TrailerFrozenAfterThreeSecondsUntilHitched) {
    BusBench w;
    TrailerScene s(w);
    w.frame();
    EXPECT_EQ(s.trailer->get_component<TrailerStart>()->trailercode.get(), s.link.get());
    w.seconds(2.9);
    EXPECT_EQ(s.constraints(), RigidbodyConstraints::None);
    w.seconds(0.15);
    EXPECT_EQ(s.constraints(), RigidbodyConstraints::FreezeAll);
    w.seconds(1);
    s.hitch(w);
    ASSERT_TRUE(w.run_until([&] { return s.link->attached; }, 1));
    w.seconds(0.1);
    EXPECT_EQ(s.constraints(), RigidbodyConstraints::None);
    EXPECT_FALSE(s.leds->active_self());
    // The component removes itself while the trailer stays.
    EXPECT_EQ(s.trailer->get_component<TrailerStart>(), nullptr);
    EXPECT_TRUE(s.trailer);
    EXPECT_FALSE(s.marker);
}

TEST(Trailers, TrailerHitchedEarlyIsNeverFrozen) {
    BusBench w;
    TrailerScene s(w);
    for (int i = 0; i < 5; ++i) w.frame();
    s.hitch(w);
    ASSERT_TRUE(w.run_until([&] { return s.link->attached; }, 1));
    // Runs well past the 3 s mark, where a freeze still pending would show.
    w.seconds(5);
    EXPECT_EQ(s.constraints(), RigidbodyConstraints::None);
    EXPECT_FALSE(s.leds->active_self());
    EXPECT_FALSE(s.marker);
}

}  // namespace
}  // namespace citybus::testing
