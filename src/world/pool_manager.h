#pragma once
#include <deque>
#include <map>

#include "platform/engine.h"

namespace citybus {

// The scenery tiles' pool: a few copies of each tile kind, reused oldest first, and switched off once
// they lie 25 units behind the camera.
class PoolManager : public Behaviour<PoolManager> {
public:
    // Template key (its instance identifier) to the copies, oldest first.
    std::map<int, std::deque<Ref<SceneObject>>> pool;
    Ref<SceneObject> cam;

    static void describe(Describe<PoolManager>& d);
    // The scene's pool, set when it is created.
    static PoolManager* Instance;
    static int key_of(const SceneObject& tile_template) { return static_cast<int>(tile_template.id().index); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    ~PoolManager() override;

    void CreatePool(SceneObject& tile_template, int count);
    void Reuse(int key, const Vec3& position, const Quat& rotation);
};

}  // namespace citybus
