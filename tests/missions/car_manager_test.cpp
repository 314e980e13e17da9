/*
 * Checks how CarManager picks the player's bus and puts it on a drawn spawn marker. Spawner builds
 * a fresh engine with buses, navigation objects, markers, a mission board and a traffic pool. The
 * spawner does its work in the first frame, so a test must store `carpref` and seed the random
 * generator before stepping it. The tests then compare the bus, the board and the pool with the
 * marker number that was drawn.
 */
#include "missions/car_manager.h"

#include <gtest/gtest.h>

#include "missions/mission_system.h"
#include "state/save_keys.h"

namespace citybus::testing {
namespace {

// Counts how often its object is switched on and off.
class Switches : public Behaviour<Switches> {
public:
    // `on` also counts the switch-on when the component is added, so an object nobody touched
    // reads 1 on and 0 off.
    int on = 0, off = 0;
    static void describe(Describe<Switches>&) {}
    void OnEnable() override { ++on; }
    void OnDisable() override { ++off; }
};

struct Spawner {
    explicit Spawner(int markers, int buses = 3) {
        SceneObject& garage_row = e.create_object("buses");
        for (int b = 0; b < buses; ++b) {
            SceneObject& bus = e.create_object("Bus" + std::to_string(b), &garage_row);
            // Buses wait at z -50 and markers lie at z 7, so a bus found at a marker's position
            // must have been moved there.
            bus.set_position({b * 10.0f, 0, -50});
            cars.push_back(bus);
            SceneObject& nav = e.create_object("navigator" + std::to_string(b));
            nav.add_component<Switches>();
            navs.push_back(nav);
        }
        for (int i = 0; i < markers; ++i) {
            SceneObject& m = e.create_object("SpawnPoint" + std::to_string(i));
            // Each marker has its own place and heading: marker 3 is at x 300, turned by 90
            // degrees.
            m.set_pose({i * 100.0f, 0, 7}, euler(0, i * 30.0f, 0));
            marks.push_back(m);
        }
        board = e.create_object("board").add_component<MissionSystem>();
        board->spawnpoint = 3;  // the scene's value
        SceneObject& pool = e.create_object("trafficpool");
        // Away from the origin, so that a local position of zero later shows the pool was moved
        // onto the bus.
        pool.set_position({-5, 2, 9});
        auto& cm = e.create_object("carmanager").add_component<CarManager>();
        cm.Cars = cars;
        cm.spawnpoints = marks;
        cm.navmesh = navs;
        cm.missioncode = board;
        cm.trafficpool = pool;
        manager = cm;
    }
    // Reads the drawn marker number through the type table, by field name. It has meaning only
    // after the first frame.
    int drawn() const { return std::get<int>(manager->type().find_field("startpoint")->get(*manager, 0)); }
    Engine e;
    std::vector<Ref<SceneObject>> cars, navs, marks;
    Ref<MissionSystem> board;
    Ref<CarManager> manager;
};

TEST(BusSpawner, SelectedBusStandsAloneAtTheDrawnMarker) {
    struct Case {
        int carpref;  // -1: never stored
        int bus;
    } cases[] = {{-1, 0}, {0, 0}, {2, 2}, {1, 1}};
    for (const Case& c : cases) {
        for (uint64_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
            SCOPED_TRACE(::testing::Message() << "carpref " << c.carpref << " seed " << seed);
            Spawner s(6);
            s.e.random().seed(seed);
            // For -1 the key stays absent, and bus 0 is expected just as for a stored 0.
            if (c.carpref >= 0) s.e.save().set_int(keys::carpref, c.carpref);
            s.e.frame(0.02);
            SceneObject& bus = *s.cars[c.bus];
            EXPECT_EQ(s.manager->Selectcar.get(), &bus);
            for (int b = 0; b < 3; ++b) EXPECT_EQ(s.cars[b]->active_self(), b == c.bus) << b;
            int n = s.drawn();
            ASSERT_TRUE(n >= 0 && n < 6);
            EXPECT_EQ(s.board->spawnpoint, n);
            EXPECT_EQ(bus.position(), s.marks[n]->position());
            EXPECT_EQ(bus.rotation(), s.marks[n]->rotation());
            EXPECT_EQ(bus.parent(), nullptr);
            SceneObject* pool = s.e.find_object("trafficpool");
            EXPECT_EQ(pool->parent(), &bus);
            EXPECT_EQ(pool->local_position(), Vec3(0));
            // Only the selected bus's navigation object was switched, off and on again.
            for (int b = 0; b < 3; ++b) {
                auto* sw = s.navs[b]->get_component<Switches>();
                EXPECT_EQ(sw->off, b == c.bus ? 1 : 0) << b;
                EXPECT_EQ(sw->on, b == c.bus ? 2 : 1) << b;
                EXPECT_TRUE(s.navs[b]->active_self());
            }
        }
    }
}

TEST(BusSpawner, EveryDrawReachesTheBoardAndMarkersPastFiveDoNot) {
    // The 120 fixed seeds have to reach all 12 markers between them, and being fixed they give the
    // same draws on every run.
    std::vector<bool> seen(12, false);
    for (uint64_t seed = 1; seed <= 120; ++seed) {
        Spawner s(12, 1);
        s.e.random().seed(seed);
        s.e.frame(0.02);
        int n = s.drawn();
        seen[n] = true;
        EXPECT_EQ(s.cars[0]->position(), s.marks[n]->position()) << seed;
        // The board accepts draws 0 to 5. With a draw of 8 the bus still stands at marker 8, x
        // 800, but the board keeps the scene's 3.
        EXPECT_EQ(s.board->spawnpoint, n <= 5 ? n : 3) << seed;
    }
    for (int n = 0; n < 12; ++n) EXPECT_TRUE(seen[n]) << n;
}

TEST(BusSpawner, StoredBusNumberOutsideTheListFallsBackToBusZero) {
    Spawner s(6);
    // The three buses are numbered 0 to 2, so 7 is out of range; the fallback is logged with the
    // stored number and the bus count.
    s.e.save().set_int(keys::carpref, 7);
    s.e.frame(0.02);
    EXPECT_EQ(s.manager->Selectcar.get(), s.cars[0].get());
    EXPECT_TRUE(
        s.e.log().contains("CarManager: \"carpref\" 7 is no bus of this scene (3 buses); bus 0 is used"));
}

}  // namespace
}  // namespace citybus::testing
