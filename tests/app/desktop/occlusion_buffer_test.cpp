/*
 * Checks the buffer that tells which spheres are hidden behind boxes. The fixture begins the
 * buffer with one camera's combined matrix, each test then adds boxes, and only after that asks
 * about spheres given by centre and radius. Wrongly hiding something is the costly error, so most
 * cases expect "not hidden".
 */
#if CITYBUS_HAS_DESKTOP
#include "app/desktop/occlusion_buffer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"
#include "platform/render/camera.h"

namespace citybus {
namespace {

// The size is applied before the move, so the centre is not scaled along with it.
glm::mat4 box(Vec3 center, Vec3 size) { return glm::scale(glm::translate(glm::mat4(1), center), size); }

// A driving camera 2 m up looking along +z, with a wall 20 m wide and 10 m high 30 m ahead.
class Occlusion : public ::testing::Test {
protected:
    Occlusion() {
        SceneObject& o = engine.create_object("camera");
        o.set_pose({0, 2, 0}, Quat(1, 0, 0, 0));
        Camera& camera = o.add_component<Camera>();
        camera.fieldOfView = 60;
        buffer.begin(camera.projection_matrix() * camera.view_matrix());
    }
    Engine engine;
    OcclusionBuffer buffer{160, 90};
};

TEST_F(Occlusion, HidesOnlyWhatLiesWhollyBehindTheWall) {
    buffer.add_box(box({0, 5, 30}, {20, 10, 2}));
    struct Case {
        const char* what;
        Vec3 center;
        float radius;
        bool hidden;
    };
    // Seen from 2 m up, the wall's top edge at z = 29 reaches about y = 14.4 at z = 45. A sphere
    // at y = 16 with radius 1 goes down only to 15, so it still shows.
    const Case cases[] = {
        {"straight behind it", {0, 4, 45}, 1, true},
        {"far behind it", {-5, 1, 300}, 4, true},
        {"in front of it", {0, 4, 20}, 1, false},
        {"inside it", {0, 5, 30}, 1, false},
        {"behind it, high enough to show over its top", {0, 16, 45}, 1, false},
        {"behind it, beside its end", {18, 4, 45}, 1, false},
        {"behind it, too big for it", {0, 4, 45}, 12, false},
        {"behind the camera", {0, 2, -10}, 1, false},
        {"around the camera", {0, 2, 3}, 5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(buffer.hidden(c.center, c.radius), c.hidden) << c.what;
}

TEST_F(Occlusion, AGapBetweenWallsNarrowerThanACellStillShowsWhatIsBehindIt) {
    // 30 cm between two walls: less than a cell of the buffer at that distance.
    buffer.add_box(box({-5.15f, 5, 30}, {10, 10, 2}));
    buffer.add_box(box({5.15f, 5, 30}, {10, 10, 2}));
    // The inner edges lie at x = -0.15 and 0.15. The line to x = -4 at z = 200 crosses z = 30 at x
    // = -0.6, well inside the left wall.
    EXPECT_FALSE(buffer.hidden({0, 2, 200}, 0.1f));
    EXPECT_TRUE(buffer.hidden({-4, 2, 200}, 0.1f));
}

TEST_F(Occlusion, BoxesReachingBehindTheEyeHideNothing) {
    buffer.add_box(box({0, 2, 0}, {40, 40, 40}));  // the camera stands inside it
    EXPECT_FALSE(buffer.hidden({0, 4, 45}, 1));
}

}  // namespace
}  // namespace citybus
#endif  // CITYBUS_HAS_DESKTOP
