#pragma once
// One car of the traffic kit's pool. The controller drives it along the network; the car keeps its
// place and its plans. Its object carries a kinematic Rigidbody and a collider, so the player's bus
// runs into it as into any solid thing.

#include <vector>

#include "platform/engine.h"

namespace citybus {

class TrafficCar : public Behaviour<TrafficCar> {
public:
    float length = 4.4f;     // m, bumper to bumper
    float width = 1.8f;      // m
    float topSpeed = 13.9f;  // m/s: its own limit, under the road's
    float speed = 0;         // m/s now
    int path = -1;           // the network piece it is on
    float along = 0;         // m along that piece, of its middle
    bool waiting = false;    // held by something ahead of it or at a junction

    static void describe(Describe<TrafficCar>& d);

private:
    friend class TrafficController;
    std::vector<int> m_route;  // the pieces it takes after `path`, in order
    int m_previous = -1;       // the piece before `path`, under its rear for a while
    std::vector<int> m_holds;  // ways across junctions it holds
    float m_waited = 0;        // s it has stood still
    float m_blocked = 0;       // s it has stood behind the player's vehicle
    float m_player_wait = 0;   // s it has stood still with the player's vehicle in its way
    float m_offset = 0;        // m to the right of its lane's centre line (pulling round the bus)
    float m_offset_target = 0;
    bool m_passing = false;   // pulling round the player's vehicle
    bool m_dead_end = false;  // its route ends with its last piece
    Vec3 m_placed{0};
    Vec3 m_heading{0, 0, 1};
};

}  // namespace citybus
