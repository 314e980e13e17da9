/*
 * Tests the on-screen destination marker and the map icons, each in a scene built from scratch.
 * For the marker, a frame turns the target's world position into a camera screen point, which
 * decides visibility and places the picture on the canvas. For the icons that follow a bus, frames
 * run past a half-second lookup delay before the icon's pose is compared with the bus's. Inputs
 * are set before stepping, because the components act on them during the frame.
 */
#include <gtest/gtest.h>

#include "missions/car_manager.h"
#include "navigation/hedef.h"
#include "navigation/mapcamico.h"
#include "navigation/mmapiconenable.h"
#include "navigation/trackui.h"
#include "platform/render/screen.h"

namespace citybus::testing {
namespace {

void steps(Engine& e, int n = 1) {
    for (int i = 0; i < n; ++i) e.frame(0.02);
}

// The driving camera at the origin looking along +z, the bus beside it, the destination, and the
// marker with its picture and label on a canvas.
struct MarkerBench {
    MarkerBench() {
        SceneObject& c = e.create_object("camera");
        cam = c.add_component<Camera>();
        bus = &e.create_object("bus");
        target = &e.create_object("destination");
        SceneObject& canvas = e.create_object("canvas");
        canvas.add_component<Canvas>();
        layout(canvas, "fill", 0, 0, 0, 0);
        SceneObject& m = e.create_object("trackui", &canvas);
        // The pivot in the middle makes anchoredPosition name the picture's centre, so it can be
        // compared directly with the destination's screen point.
        layout(m, "tl", 0, 0, 64, 64).pivot = {0.5f, 0.5f};
        image = m.add_component<Image>();
        label = e.create_object("tracktext", &m).add_component<Text>();
        distance = e.create_object("disttex").add_component<Text>();
        distance->text = "1.2 KM";
        auto& t = m.add_component<trackui>();
        t.player = *bus;
        t.target = *target;
        t.cam = cam;
        t.targettext = distance;
        t.tracktext = label;
        marker = t;
    }
    // Places the destination, runs a step, and says whether the picture shows.
    bool shown_with_target_at(Vec3 at) {
        target->set_position(at);
        steps(e);
        return image->enabled();
    }
    Vec2 marker_position() const { return marker->get_component<RectTransform>()->anchoredPosition; }
    Engine e;
    Ref<Camera> cam;
    SceneObject* bus;
    SceneObject* target;
    Ref<Image> image;
    Ref<Text> label, distance;
    Ref<trackui> marker;
};

// The camera looks along +z from the origin, so the target's z is its depth. At (300, 0, 0) the
// depth is 0 and the picture hides although the bus is 300 m away; at (400, 0, 60) the depth is 60
// and it shows although the point is off the screen.
TEST(TrackUi, ThePictureShowsOnlyForADestinationAtLeast50mAheadOfTheCamera) {
    struct Case {
        const char* what;
        Vec3 bus, target;
        bool shown;
    } cases[] = {
        {"49 m ahead", {0, 0, 0}, {0, 0, 49}, false},
        {"51 m ahead", {0, 0, 0}, {0, 0, 51}, true},
        {"200 m behind", {0, 0, 0}, {0, 0, -200}, false},
        {"far off to the side", {0, 0, 0}, {300, 0, 0}, false},
        {"at the camera, bus far away", {0, 0, -100}, {0, 0, 0}, false},
        {"ahead but off the screen", {0, 0, 0}, {400, 0, 60}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerBench b;
        b.bus->set_position(c.bus);
        // Starts from the opposite state, so a pass proves that the step itself wrote the right
        // one.
        b.image->set_enabled(!c.shown);
        EXPECT_EQ(b.shown_with_target_at(c.target), c.shown);
        // dist is measured from the bus, not the camera: with the bus at z -100 and the target at
        // the origin it is 100 while the depth is 0.
        EXPECT_NEAR(b.marker->dist, distance(c.bus, c.target), 1e-3);
    }
}

// At 50 m neither switching on nor switching off applies, so both starting states are tried and
// must come through unchanged.
TEST(TrackUi, AtExactly50mThePictureKeepsItsState) {
    for (bool before : {true, false}) {
        MarkerBench b;
        b.image->set_enabled(before);
        EXPECT_EQ(b.shown_with_target_at({0, 0, 50}), before);
    }
}

TEST(TrackUi, SitsOnTheDestinationsScreenPointWithTheDistanceLabel) {
    MarkerBench b;
    b.shown_with_target_at({0, 0, 100});
    EXPECT_EQ(b.label->text, "1.2 KM");
    EXPECT_NEAR(b.marker->xyz.x, 640, 1e-3);
    EXPECT_NEAR(b.marker->xyz.y, 360, 1e-3);
    EXPECT_NEAR(b.marker->xyz.z, 100, 1e-3);
    EXPECT_NEAR(glm::distance(b.marker_position(), Vec2(640, 360)), 0, 1e-3);
    // Above and to the right: the screen point counts up from the bottom, the marker down from the top.
    b.shown_with_target_at({20, 15, 100});
    EXPECT_GT(b.marker->xyz.x, 640);
    EXPECT_GT(b.marker->xyz.y, 360);
    EXPECT_NEAR(b.marker_position().x, b.marker->xyz.x, 1e-3);
    EXPECT_NEAR(b.marker_position().y, 720 - b.marker->xyz.y, 1e-3);
    RectTransform& rt = *b.marker->get_component<RectTransform>();
    const UiRect r = rt.rect();
    EXPECT_NEAR(r.x + r.w / 2, b.marker->xyz.x, 1e-3) << "the marker's centre is on the point";
    // On a larger screen the same view gives the same place on the reference canvas.
    Screen::set_size(1920, 1080);
    b.shown_with_target_at({20, 15, 100});
    EXPECT_NEAR(b.marker_position().x, r.x + r.w / 2, 1e-2);
    EXPECT_NEAR(b.marker_position().y, r.y + r.h / 2, 1e-2);
    // Behind the camera it stays where it was, its label unchanged.
    b.distance->text = "0.4 KM";
    const Vec2 before = b.marker_position();
    b.shown_with_target_at({0, 0, -80});
    EXPECT_EQ(b.marker_position(), before);
    EXPECT_EQ(b.label->text, "1.2 KM");
}

// The five buses of the spawner and an icon following the chosen one.
struct FollowBench {
    FollowBench() {
        SceneObject& s = e.create_object("spawner");
        s.set_active(false);  // holds the buses without placing them
        spawner = s.add_component<CarManager>();
        for (int n = 0; n < 5; ++n) {
            SceneObject& bus = e.create_object("Bus" + std::to_string(n));
            // The buses stand 10 m apart in x, so the icon's x tells which one it follows: bus 3
            // gives x 30.
            bus.set_position({10.0f * n, 0.3f, 4});
            buses.push_back(&bus);
            spawner->Cars.push_back(bus);
        }
    }
    mapcamico& icon() {
        SceneObject& o = e.create_object("icon");
        auto& m = o.add_component<mapcamico>();
        m.carcode = spawner;
        return m;
    }
    Engine e;
    Ref<CarManager> spawner;
    std::vector<SceneObject*> buses;
};

// 24 steps reach 0.48 s and the icon must not have moved; 4 more reach 0.56 s, past the lookup. An
// index of 7 has no entry among the five buses and falls back to bus 0.
TEST(MapIcons, MapcamicoFollowsTheStoredBusFromHalfASecond) {
    struct Case {
        const char* what;
        int carpref;  // -1: not stored
        int followed;
    } cases[] = {{"carpref absent", -1, 0}, {"carpref 3", 3, 3}, {"no such bus", 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FollowBench b;
        if (c.carpref >= 0) b.e.save().set_int("carpref", c.carpref);
        mapcamico& m = b.icon();
        m.object().set_position({1, 2, 3});
        steps(b.e, 24);
        EXPECT_FALSE(m.Player) << "no bus before 0.5 s";
        EXPECT_EQ(m.object().position(), Vec3(1, 2, 3));
        steps(b.e, 4);
        EXPECT_EQ(m.Player.get(), b.buses[c.followed]);
        EXPECT_EQ(m.object().position(), Vec3(10.0f * c.followed, -5, 4));
    }
}

TEST(MapIcons, LieFlatAtHeightMinus5TurnedWithTheBusHeading) {
    FollowBench b;
    b.buses[0]->set_tag("Player");
    b.buses[1]->set_tag("Player");
    b.buses[0]->set_active(false);  // a bus the spawner switched off
    mapcamico& m = b.icon();
    SceneObject& h = b.e.create_object("heading");
    auto& follower = h.add_component<hedef>();
    // 27 steps are 0.54 s, enough for both lookups. carpref is not stored here, so mapcamico takes
    // bus 0 while hedef takes bus 1 by its tag.
    steps(b.e, 27);
    EXPECT_EQ(follower.Player.get(), b.buses[1]) << "the live bus tagged Player";
    b.buses[0]->set_active(true);
    for (float heading : {135.f, 0.f, 270.f}) {
        SCOPED_TRACE(heading);
        // Both buses get the same pose because the two icons follow different ones, so one
        // expected value serves both.
        for (SceneObject* bus : {b.buses[0], b.buses[1]}) {
            bus->set_position({12, 3, -7});
            bus->set_rotation(euler(0, heading, 0));
        }
        steps(b.e);
        const Quat want = euler(90, heading, 0);
        for (SceneObject* icon : {&m.object(), &h}) {
            EXPECT_NEAR(glm::distance(icon->position(), Vec3(12, -5, -7)), 0, 1e-4);
            // A quaternion and its negative are the same rotation, hence the absolute value.
            EXPECT_NEAR(std::abs(glm::dot(icon->rotation(), want)), 1, 1e-5);
            // Lying flat, its face up, its top towards the bus's front.
            EXPECT_NEAR(glm::distance(icon->rotation() * Vec3(0, 0, -1), kUp), 0, 1e-4);
            EXPECT_NEAR(glm::distance(icon->rotation() * kUp, euler(0, heading, 0) * kForward), 0, 1e-4);
        }
    }
}

TEST(MapIcons, TheMapDetailsComeAndGoWithTheirObject) {
    Engine e;
    SceneObject& holder = e.create_object("frame");
    holder.set_active(false);
    // The component is added while its object is off, so the list is filled before the object
    // first goes live.
    auto& details = holder.add_component<mmapiconenable>();
    std::vector<SceneObject*> icons;
    for (int i = 0; i < 3; ++i) {
        icons.push_back(&e.create_object("detail" + std::to_string(i)));
        details.mapdetay.push_back(*icons.back());
    }
    details.mapdetay.push_back(Ref<SceneObject>());  // a detail that is gone
    // The icons are created active, so it is the off pass and the second on pass that prove the
    // switching. The empty entry at the end must be passed over in both directions.
    for (bool on : {true, false, true}) {
        holder.set_active(on);
        for (SceneObject* o : icons) EXPECT_EQ(o->active_self(), on);
    }
}

}  // namespace
}  // namespace citybus::testing
