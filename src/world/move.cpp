/*
 * Moves its object forward and lays scenery ahead of it. Start has the pool make two copies of
 * each tile and lays the first few; Update lays at most one more per frame, then moves. For each
 * tile, place gets a key from choose, has the pool put a copy at zPos and advances zPos by the
 * spacing. Tiles are passed to the pool by key, so both sides must use PoolManager::key_of.
 */
#include "world/move.h"

#include "platform/time.h"
#include "world/pool_manager.h"

namespace citybus {

CITYBUS_COMPONENT(Move);

void Move::describe(Describe<Move>& d) {
    d.field("speed", &Move::speed)
        .field("forward", &Move::forward)
        .field("Tiles", &Move::Tiles)
        .field("zPos", &Move::zPos)
        .field("starTiles", &Move::starTiles)
        .field("prevRand", &Move::prevRand)
        .field("num", &Move::num);
}

void Move::Start() {
    PoolManager* pools = PoolManager::Instance;
    if (!pools) {
        log_line("Move: no PoolManager in the scene; no scenery is laid");
        return;
    }
    for (const Ref<SceneObject>& t : Tiles)
        if (t) pools->CreatePool(*t, 2);
    for (int i = 0; i < starTiles; ++i) place();
}

bool Move::choose() {
    std::vector<int> keys;
    for (const Ref<SceneObject>& t : Tiles)
        if (t) keys.push_back(PoolManager::key_of(*t));
    if (keys.empty()) {
        if (!m_warned) log_line("Move: Tiles holds no tile; no scenery is laid");
        m_warned = true;
        return false;
    }
    // Keys are compared, not list entries, so a list naming one tile twice still counts as a
    // single kind.
    bool kinds = false;
    for (int k : keys) kinds = kinds || k != keys.front();
    if (!kinds) {
        // One kind cannot differ from the last one: lay it again rather than search for ever.
        if (!m_warned) log_line("Move: Tiles needs at least two tile kinds; laying the one it has");
        m_warned = true;
        num = keys.front();
        return true;
    }
    // num still equals the last key on entry, so at least one draw is made. With keys 7, 7, 9 and
    // a last key of 7, indexes 0 and 1 are drawn again and index 2 ends the loop.
    while (num == prevRand)
        num = keys[static_cast<size_t>(engine().random().range(0, static_cast<int>(keys.size())))];
    return true;
}

void Move::place() {
    PoolManager* pools = PoolManager::Instance;
    if (!pools || !choose()) return;
    pools->Reuse(num, {0, 0, zPos}, Quat(1, 0, 0, 0));
    // Keeping the two equal is what makes the next choose draw again.
    prevRand = num;
    zPos += kTileSpacing;
}

void Move::Update() {
    // Starting from z = 0 with two tiles laid, zPos is 100 and nothing is due. Once z passes 0 a
    // tile goes down at 100 and zPos becomes 150, so the next is due after z = 50.
    if (zPos < object().position().z + kLookAhead) place();
    object().set_position(object().position() + forward * speed * Time::delta_time());
}

}  // namespace citybus
