#pragma once
// The country road behind the showroom: an endless strip of scenery tiles that the scenery mover lays
// ahead of itself while it travels, seen by a camera riding on the mover through the showroom's back
// window. The strip and its camera keep to a layer of their own, far below the showroom.

#include "platform/engine.h"
#include "world/move.h"
#include "world/pool_manager.h"

namespace citybus {

struct GarageScenery {
    Ref<Move> mover;
    Ref<PoolManager> pool;
    Ref<SceneObject> camera;  // "SceneryCamera", on the mover
};

inline constexpr int kSceneryLayer = 12;
inline constexpr float kSceneryDepth = -400;  // the strip's ground, under the showroom

// Builds the tiles, the pool, the mover and its camera; `garage_camera` (the showroom's main camera)
// then draws over the scenery's picture and leaves the scenery's layer out.
GarageScenery build_garage_scenery(SceneObject& garage_camera);

}  // namespace citybus
