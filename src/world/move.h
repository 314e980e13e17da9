#pragma once
#include <vector>

#include "platform/engine.h"

namespace citybus {

// The endless scenery strip: travels forward at a constant speed and lays randomly chosen tiles
// 50 units apart ahead of itself, never the same kind twice in a row, from the PoolManager's pool.
class Move : public Behaviour<Move> {
public:
    float speed = 0;
    Vec3 forward{0, 0, 1};
    std::vector<Ref<SceneObject>> Tiles;
    float zPos = 0;
    int starTiles = 2;
    int prevRand = 0;
    int num = 0;

    static constexpr float kTileSpacing = 50;
    static constexpr float kLookAhead = 100;

    static void describe(Describe<Move>& d);
    void Start() override;
    void Update() override;

private:
    bool choose();
    void place();
    bool m_warned = false;
};

}  // namespace citybus
