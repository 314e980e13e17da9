// The traffic kit on a small crossroads: four roads of one lane each way meeting at a junction, with
// dead ends at their far ends. Its ways and their conflicts, the density it keeps, cars that stop
// behind the player's bus, lanes closed by a layout's props, and a busy run in which no two cars
// ever overlap and no two take crossing ways at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "platform/engine.h"
#include "platform/kits/traffic/traffic_controller.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"

namespace citybus {
namespace {

constexpr float kArm = 120;  // m from the junction to each dead end
constexpr float kLane = 1.75f;

// Roads 0..3 run from the junction (node 0) north, east, south and west to nodes 1..4. Traffic keeps
// right: the lane leaving the junction lies right of the road's direction, the lane coming back left.
std::vector<TrafficLaneLayout> crossroads_lanes() {
    const Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    std::vector<TrafficLaneLayout> lanes;
    for (int r = 0; r < 4; ++r) {
        const Vec3 d = dirs[r], right{d.z, 0, -d.x};
        const Vec3 a = d * 8.0f, b = d * kArm;  // the junction's box ends 8 m out
        TrafficLaneLayout out, back;
        out.road = back.road = r;
        out.from_node = 0, out.to_node = r + 1;
        back.from_node = r + 1, back.to_node = 0;
        for (int k = 0; k <= 10; ++k) {
            const float t = k / 10.0f;
            out.points.push_back(a + (b - a) * t + right * kLane);
            back.points.push_back(b + (a - b) * t - right * kLane);
        }
        lanes.push_back(out);
        lanes.push_back(back);
    }
    return lanes;
}

// The way at the junction from one lane into another, or -1.
int way_between(const TrafficNetwork& net, int from, int to) {
    for (size_t i = static_cast<size_t>(net.lane_count); i < net.paths.size(); ++i)
        if (net.paths[i].from_path == from && net.paths[i].to_path == to) return static_cast<int>(i);
    return -1;
}

// Lane indexes as crossroads_lanes() lays them: road r's outgoing lane 2r, its incoming lane 2r + 1.
int out_lane(int road) { return 2 * road; }
int in_lane(int road) { return 2 * road + 1; }

TEST(TrafficNetwork, JoinsTheCrossroadsWithWaysThatKnowWhichCross) {
    const TrafficNetwork net = TrafficNetwork::build(crossroads_lanes());
    ASSERT_EQ(net.lane_count, 8);
    // Every lane into the junction goes on straight, left or right, never back into its own road;
    // every dead end turns back.
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE("road " + std::to_string(r));
        std::set<int> to;
        for (int n : net.paths[static_cast<size_t>(in_lane(r))].next)
            to.insert(net.paths[static_cast<size_t>(n)].to_path);
        EXPECT_EQ(to.size(), 3u);
        EXPECT_EQ(to.count(out_lane(r)), 0u);
        EXPECT_GE(way_between(net, out_lane(r), in_lane(r)), 0) << "no turn back at the dead end";
    }
    // From the south (road 2, heading north): straight on into road 0, right into road 1 (east).
    const int south_straight = way_between(net, in_lane(2), out_lane(0));
    const int west_straight = way_between(net, in_lane(3), out_lane(1));
    const int south_right = way_between(net, in_lane(2), out_lane(1));
    const int north_right = way_between(net, in_lane(0), out_lane(3));
    const int south_left = way_between(net, in_lane(2), out_lane(3));
    ASSERT_GE(south_straight, 0);
    ASSERT_GE(west_straight, 0);
    ASSERT_GE(south_right, 0);
    ASSERT_GE(north_right, 0);
    ASSERT_GE(south_left, 0);
    const struct {
        const char* what;
        int a, b;
        bool crosses;
    } cases[] = {
        {"straight across straight", south_straight, west_straight, true},
        {"two right turns from opposite sides", south_right, north_right, false},
        {"two ways out of one lane", south_straight, south_left, false},
        {"into the same lane", south_right, west_straight, true},
        {"a left turn across oncoming straight", south_left, way_between(net, in_lane(0), out_lane(2)), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net.conflict(c.a, c.b), c.crosses) << c.what;
        EXPECT_EQ(net.conflict(c.b, c.a), c.crosses) << c.what;
    }
    // A right turn is slower than straight on.
    EXPECT_LT(net.paths[static_cast<size_t>(south_right)].speed,
              net.paths[static_cast<size_t>(south_straight)].speed);
}

class Traffic : public ::testing::Test {
protected:
    void SetUp() override {
        net = std::make_shared<const TrafficNetwork>(TrafficNetwork::build(crossroads_lanes()));
        SceneObject& car = e.create_template("Car");
        auto& tc = car.add_component<TrafficCar>();
        tc.length = 4.4f;
        tc.width = 1.8f;
        // The controller rides with the player's bus, as in the driving scene.
        bus = &e.create_object("bus");
        bus->set_position({0, 0, -60});
        auto& body = bus->add_component<Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        auto& box = bus->add_component<BoxCollider>();
        box.size = {2.5f, 3, 12};
        box.center = {0, 1.5f, 0};
        SceneObject& holder = e.create_object("TrafficPool", bus);
        traffic = &holder.add_component<TrafficController>();
        traffic->poolSize = 8;
        traffic->targetDensity = 0;
        traffic->carTemplates = {car};
        traffic->minSpawnDistance = 0;
        traffic->spawnRadius = 400;
        traffic->despawnRadius = 500;
        traffic->set_network(net);
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 50); ++i) e.frame(0.02);
    }
    int on_road() const {
        int n = 0;
        for (const Ref<TrafficCar>& c : traffic->cars()) n += c && c->object().active_self() ? 1 : 0;
        return n;
    }
    // Moves the bus out of the way, to a corner of the map away from every lane.
    void park_bus_away() { bus->set_position({60, 0, 60}); }

    Engine e;
    std::shared_ptr<const TrafficNetwork> net;
    SceneObject* bus = nullptr;
    TrafficController* traffic = nullptr;
};

TEST_F(Traffic, KeepsTheChosenNumberOfCarsOnTheRoadWithinItsPool) {
    park_bus_away();
    run(0.1f);
    EXPECT_EQ(TrafficController::instance(), traffic);
    ASSERT_EQ(traffic->cars().size(), 8u);
    EXPECT_EQ(on_road(), 0);
    const struct { int target, expected; } cases[] = {{5, 5}, {2, 2}, {20, 8}, {0, 0}};
    for (const auto& c : cases) {
        traffic->targetDensity = c.target;
        run(3);
        EXPECT_EQ(on_road(), c.expected) << "target " << c.target;
        EXPECT_EQ(traffic->currentDensity, c.expected) << "target " << c.target;
    }
}

TEST_F(Traffic, ACarStopsBehindTheStandingBusAndStaysThere) {
    // The bus stands across the northbound lane of the south road, 40 m short of the junction.
    bus->set_position({kLane, 0, -48});
    traffic->targetDensity = 1;  // this car alone
    run(0.1f);
    TrafficCar* car = traffic->place(in_lane(2), 20, 10);
    ASSERT_TRUE(car);
    float nearest = 1e9f;
    for (int i = 0; i < 20 * 50; ++i) {
        e.frame(0.02);
        // From the car's front bumper to the bus's rear.
        const float gap = (bus->position().z - 6) - (car->object().position().z + car->length / 2);
        nearest = std::min(nearest, gap);
    }
    EXPECT_GT(nearest, 0.5f) << "drove into the bus";
    EXPECT_LT(nearest, 5.0f) << "stopped far short";
    EXPECT_LT(car->speed, 0.05f);
    EXPECT_TRUE(car->waiting);
    EXPECT_NEAR(car->object().position().x, kLane, 0.05f);
}

TEST_F(Traffic, PropsOfASwitchedOnLayoutCloseTheirLane) {
    park_bus_away();
    SceneObject& layout = e.create_object("Level1");
    SceneObject& cone = e.create_object("Cone", &layout);
    cone.set_position({60, 0, kLane});  // on the east road's way back west
    traffic->obstacleGroups = {layout};
    traffic->targetDensity = 8;
    run(1.5f);
    EXPECT_TRUE(traffic->closed(in_lane(1)));
    EXPECT_FALSE(traffic->closed(out_lane(1)));
    EXPECT_TRUE(traffic->closed(way_between(*net, out_lane(1), in_lane(1)))) << "the turn back into it";
    bool entered = false;
    for (int i = 0; i < 40 * 50; ++i) {
        e.frame(0.02);
        for (const Ref<TrafficCar>& c : traffic->cars())
            entered = entered || (c->object().active_self() && c->path == in_lane(1));
    }
    EXPECT_FALSE(entered);
    // Switched off, the layout opens the lane again.
    layout.set_active(false);
    run(1.5f);
    EXPECT_FALSE(traffic->closed(in_lane(1)));
}

// Two boxes on the ground overlap unless one of their four edge directions separates them.
bool overlap(const TrafficCar& a, const TrafficCar& b) {
    struct Rect {
        Vec3 c, f, r;
        float hl, hw;
    };
    auto rect = [](const TrafficCar& t) {
        const Vec3 f = glm::normalize(Vec3(t.object().forward().x, 0, t.object().forward().z));
        return Rect{t.object().position(), f, Vec3(f.z, 0, -f.x), t.length / 2, t.width / 2};
    };
    const Rect ra = rect(a), rb = rect(b);
    const Vec3 d = rb.c - ra.c;
    for (const Vec3& axis : {ra.f, ra.r, rb.f, rb.r}) {
        auto extent = [&](const Rect& q) {
            return q.hl * std::abs(glm::dot(q.f, axis)) + q.hw * std::abs(glm::dot(q.r, axis));
        };
        if (std::abs(glm::dot(d, axis)) > extent(ra) + extent(rb)) return false;
    }
    return true;
}

TEST_F(Traffic, ABusyCrossroadsRunsWithoutTwoCarsEverTouchingOrCrossingEachOther) {
    park_bus_away();
    traffic->targetDensity = 8;
    int junction_passes = 0;
    std::vector<int> last_path(8, -1);
    for (int i = 0; i < 120 * 50; ++i) {
        e.frame(0.02);
        const auto& cars = traffic->cars();
        for (size_t a = 0; a < cars.size(); ++a) {
            if (!cars[a]->object().active_self()) continue;
            const TrafficPath& pa = net->paths[static_cast<size_t>(cars[a]->path)];
            if (pa.is_way() && pa.junction == 0 && last_path[a] != cars[a]->path) ++junction_passes;
            last_path[a] = cars[a]->path;
            for (size_t b = a + 1; b < cars.size(); ++b) {
                if (!cars[b]->object().active_self()) continue;
                ASSERT_FALSE(overlap(*cars[a], *cars[b]))
                    << "cars " << a << " and " << b << " at " << e.time().time;
                ASSERT_FALSE(net->conflict(cars[a]->path, cars[b]->path))
                    << "cars " << a << " and " << b << " on crossing ways at " << e.time().time;
            }
        }
    }
    // The run did test something: cars went through the junction, and they were not all standing.
    EXPECT_GT(junction_passes, 10);
    int moving = 0;
    for (const Ref<TrafficCar>& c : traffic->cars())
        moving += c->object().active_self() && c->speed > 1 ? 1 : 0;
    EXPECT_GT(moving, 0);
}

}  // namespace
}  // namespace citybus
