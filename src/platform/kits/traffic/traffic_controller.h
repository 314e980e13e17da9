#pragma once
// The traffic kit's one controller. It keeps a pool of cars made from its templates and about
// `targetDensity` of them on the road around its own object (the pool rides with the player's bus):
// cars come on between `minSpawnDistance` and `spawnRadius` away, out of the camera's sight when
// near, and go once they are `despawnRadius` away. Each fixed step it drives them along the network's
// lanes: they keep to their lane's centre line, slow and stop behind the bus or another car, wait at
// junctions until no crossing way is taken, turn where the lanes allow, and never drive into the bus.
// Lanes that a switched-on group of obstacles stands in (a level layout's parked cars, cones and
// barriers) are closed: no car is routed into them.

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/kits/traffic/traffic_car.h"
#include "platform/kits/traffic/traffic_network.h"
#include "platform/random.h"

namespace citybus {

class TrafficController : public Behaviour<TrafficController> {
public:
    int poolSize = 20;       // cars the kit can place
    int targetDensity = 12;  // cars it tries to keep on the road
    int currentDensity = 0;  // cars on the road now
    std::vector<Ref<SceneObject>> carTemplates;
    std::vector<Ref<SceneObject>> obstacleGroups;
    float spawnRadius = 230;
    float minSpawnDistance = 60;
    float viewSpawnDistance = 170;  // a car the camera would see appears at least this far from it
    float despawnRadius = 300;

    static void describe(Describe<TrafficController>& d);
    // The live controller, or null.
    static TrafficController* instance();

    void set_network(std::shared_ptr<const TrafficNetwork> network);
    const TrafficNetwork* network() const { return m_net.get(); }
    // The pool, on the road or not.
    const std::vector<Ref<TrafficCar>>& cars() const { return m_cars; }
    // The vehicle the pool rides with: the nearest body above the controller's object.
    SceneObject* player() const;
    bool closed(int path) const;
    // Puts a free car of the pool on a lane now; null when none is free or the piece is no lane.
    TrafficCar* place(int path, float along, float speed = 0);
    void remove(TrafficCar& car);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    // An engine torn down without destroying its objects one by one leaves no stale instance.
    ~TrafficController() override;

private:
    struct Box {
        Vec3 centre{0};
        Vec3 forward{0, 0, 1};
        float half_length = 0, half_width = 0;
        int car = -1;  // index in m_cars, -1 for the player
        float speed = 0;
    };
    struct Hold {
        int car;
        int way;
    };
    struct Ahead {
        float gap = 1e9f;     // m from the front to the nearest thing in the way
        bool player = false;  // that thing is the player's vehicle
    };

    void make_pool();
    void refresh_closures();
    void refresh_player();
    bool try_spawn();
    void step_car(int index, float dt);
    void extend_route(TrafficCar& car);
    int choose_next(int piece);
    const TrafficPath& piece(const TrafficCar& car, size_t i) const;
    size_t route_size(const TrafficCar& car) const { return car.m_route.size() + 1; }
    // A point `d` metres from the car's middle along its route (behind it when negative), and the
    // route's direction there.
    Vec3 route_point(const TrafficCar& car, float d, Vec3* direction = nullptr) const;
    // The nearest thing in the car's way within `reach` of its front, driving from its offset now to
    // `offset` over the next few metres.
    Ahead look_ahead(int index, float reach, float offset, float margin = 0.35f) const;
    // An offset at which the car gets past the player's vehicle `gap` ahead; false when there is none.
    bool find_pass(int index, float gap, float& offset) const;
    bool can_enter(int index, int way) const;
    void hold(int index, int way);
    void release_passed(int index);
    void release_all(int index);
    void pose(TrafficCar& car);
    bool in_view(const Vec3& p, float within) const;

    std::shared_ptr<const TrafficNetwork> m_net;
    std::vector<Ref<TrafficCar>> m_cars;
    std::vector<Box> m_boxes;                           // this step's cars on the road and the player
    std::vector<int> m_box_of;                          // per car: its box, -1 when off the road
    std::vector<std::vector<Hold>> m_holds;             // per junction
    std::vector<char> m_closed;                         // per path
    std::vector<std::pair<int, float>> m_spawn_points;  // lane, along
    std::vector<ObjectId> m_closure_key;
    Box m_player_shape;  // in the player's frame
    bool m_has_player = false;
    Vec3 m_player_last{0};
    Vec3 m_player_velocity{0};
    Random m_random;
    double m_clock = 0;
    double m_next_refresh = 0;
    Ref<SceneObject> m_root;
    bool m_warned = false;
};

}  // namespace citybus
