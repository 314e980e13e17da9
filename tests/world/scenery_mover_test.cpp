// The endless scenery strip on a small scene: two tile kinds, a mover and the camera riding with it.
// Tiles alternate, stand 50 units apart from z 0, come one a frame once the mover closes in, and go
// dark 25 units behind the camera until they are laid again ahead.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine.h"
#include "world/move.h"
#include "world/pool_manager.h"

namespace citybus {
namespace {

class Scenery : public ::testing::Test {
protected:
    void SetUp() override {
        a = &e.create_template("TileA");
        b = &e.create_template("TileB");
        SceneObject& pools = e.create_object("PoolManager");
        pool = &pools.add_component<PoolManager>();
        mover_object = &e.create_object("Mover");
        SceneObject& cam = e.create_object("Camera", mover_object);
        cam.set_tag("MainCamera");
        mover = &mover_object->add_component<Move>();
        mover->speed = 10;
        mover->Tiles = {*a, *b};
    }
    // The kind of every switched-on tile by its z, in order.
    std::vector<std::pair<float, int>> laid() const {
        std::vector<std::pair<float, int>> out;
        for (const auto& [key, queue] : pool->pool)
            for (const Ref<SceneObject>& t : queue)
                if (t && t->active_self()) out.emplace_back(t->position().z, key);
        std::sort(out.begin(), out.end());
        return out;
    }

    Engine e;
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    PoolManager* pool = nullptr;
    SceneObject* mover_object = nullptr;
    Move* mover = nullptr;
};

TEST_F(Scenery, TilesAlternateFiftyApartAndComeOneAFrameAhead) {
    e.frame(0);
    ASSERT_EQ(PoolManager::Instance, pool);
    ASSERT_EQ(pool->pool.size(), 2u);
    for (const auto& [key, queue] : pool->pool) EXPECT_EQ(queue.size(), 2u);
    auto tiles = laid();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].first, 0);
    EXPECT_EQ(tiles[1].first, 50);
    EXPECT_NE(tiles[0].second, tiles[1].second);
    EXPECT_EQ(mover->zPos, 100);

    // The third tile comes on the first frame on which the mover has passed z 0, the fourth once it
    // passes 50.
    e.frame(0.02);
    EXPECT_EQ(mover->zPos, 100) << "the mover stood at 0 when the frame began";
    e.frame(0.02);
    EXPECT_EQ(mover->zPos, 150);
    while (mover_object->position().z <= 50) {
        EXPECT_EQ(mover->zPos, 150) << "at z " << mover_object->position().z;
        e.frame(0.02);
    }
    e.frame(0.02);
    EXPECT_EQ(mover->zPos, 200);

    // A long drive: every kind follows the other, and what lies far behind the camera is dark.
    std::vector<int> sequence;
    int last_z = -1;
    for (int i = 0; i < 3000; ++i) {
        e.frame(0.02);
        for (const auto& [z, key] : laid())
            if (static_cast<int>(z) > last_z) {
                sequence.push_back(key);
                last_z = static_cast<int>(z);
            }
        const float cam_z = mover_object->position().z;
        for (const auto& [z, key] : laid()) EXPECT_GE(z + 25, cam_z - 0.25f) << "a tile left on far behind";
    }
    ASSERT_GE(sequence.size(), 12u);  // 600 units of drive
    for (size_t i = 1; i < sequence.size(); ++i) EXPECT_NE(sequence[i], sequence[i - 1]) << "tile " << i;
}

TEST_F(Scenery, ATileFarBehindTheCameraGoesDarkAndComesBackWhenLaidAhead) {
    e.frame(0);
    SceneObject* first = nullptr;
    int key = 0;
    for (auto& [k, queue] : pool->pool)
        for (const Ref<SceneObject>& t : queue)
            if (t->active_self() && t->position().z == 0) first = t.get(), key = k;
    ASSERT_TRUE(first);
    mover->speed = 0;
    mover_object->set_position({0, 0, 24});
    e.frame(0.02);
    EXPECT_TRUE(first->active_self()) << "24 behind";
    mover_object->set_position({0, 0, 26});
    e.frame(0.02);
    EXPECT_FALSE(first->active_self()) << "26 behind";
    pool->Reuse(key, {0, 0, 300}, Quat(1, 0, 0, 0));
    pool->Reuse(key, {0, 0, 400}, Quat(1, 0, 0, 0));  // two of a kind: the oldest moves on first
    EXPECT_TRUE(first->active_self());
    EXPECT_EQ(first->position().z, 300);
}

}  // namespace
}  // namespace citybus
