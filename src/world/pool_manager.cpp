/*
 * Keeps copies of scenery tiles in one queue per template key. CreatePool fills a queue with
 * inactive copies, Reuse shows and places the front copy and returns it to the back, and Update
 * hides those the camera has passed. A copy stays queued while in use, so the count must be large
 * enough that the oldest is out of sight when its turn comes.
 */
#include "world/pool_manager.h"

namespace citybus {

CITYBUS_COMPONENT(PoolManager);

PoolManager* PoolManager::Instance = nullptr;

void PoolManager::describe(Describe<PoolManager>& d) { d.field("cam", &PoolManager::cam); }

void PoolManager::Awake() { Instance = this; }

PoolManager::~PoolManager() {
    // Cleared only while it points here, so the end of an older pool does not wipe out a newer
    // one's registration.
    if (Instance == this) Instance = nullptr;
}

void PoolManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void PoolManager::Start() { cam = engine().find_with_tag("MainCamera"); }

void PoolManager::CreatePool(SceneObject& tile_template, int count) {
    const int key = key_of(tile_template);
    // The first call for a template decides its count; repeating a tile in the list adds no
    // copies.
    if (pool.count(key)) return;
    auto& queue = pool[key];
    for (int i = 0; i < count; ++i) {
        SceneObject& tile = engine().instantiate(tile_template, tile_template.position(),
                                                 tile_template.rotation(), &object());
        tile.set_active(false);
        queue.push_back(tile);
    }
}

void PoolManager::Reuse(int key, const Vec3& position, const Quat& rotation) {
    auto it = pool.find(key);
    if (it == pool.end() || it->second.empty()) {
        log_line("PoolManager: no pool for tile " + std::to_string(key));
        return;
    }
    auto& queue = it->second;
    Ref<SceneObject> tile = queue.front();
    queue.pop_front();
    if (tile) {
        tile->set_active(true);
        tile->set_pose(position, rotation);
    }
    queue.push_back(tile);
}

void PoolManager::Update() {
    if (!cam) return;
    // With the camera at z = 200, tiles below z = 175 are switched off but stay queued, and Reuse
    // switches them on again.
    const float cam_z = cam->position().z;
    for (auto& [key, queue] : pool)
        for (const Ref<SceneObject>& tile : queue)
            if (tile && tile->active_self() && tile->position().z + 25 < cam_z) tile->set_active(false);
}

}  // namespace citybus
