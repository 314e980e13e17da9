#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/screen.h"

namespace citybus {
namespace {

class CameraTest : public ::testing::Test {
  protected:
    void TearDown() override { Screen::set_size(Screen::kDefaultWidth, Screen::kDefaultHeight); }
    // A driving camera at (10, 2, 5) looking along world +x.
    Camera& driving_camera() {
        SceneObject& o = engine.create_object("cam");
        o.set_pose({10, 2, 5}, euler(0, 90, 0));
        return o.add_component<Camera>();
    }
    Engine engine;
};

TEST_F(CameraTest, WorldToScreenPoint) {
    Camera& cam = driving_camera();
    const float t = std::tan(glm::radians(30.0f));  // half of the 60 degree field of view
    const float aspect = 1280.0f / 720.0f;
    struct Case {
        const char* what;
        Vec3 ahead_up_right;  // metres from the camera along its own axes
        Vec3 screen;
    };
    const Case cases[] = {
        {"straight ahead: screen centre, positive depth", {20, 0, 0}, {640, 360, 20}},
        {"up at the view's top edge: y counts from the bottom", {20, 20 * t, 0}, {640, 720, 20}},
        {"down at the bottom edge", {20, -20 * t, 0}, {640, 0, 20}},
        {"right at the right edge", {20, 0, 20 * t * aspect}, {1280, 360, 20}},
        {"straight behind: negative depth", {-20, 0, 0}, {640, 360, -20}},
    };
    for (const Case& c : cases) {
        // Camera forward is world +x, up is +y, right is world -z.
        Vec3 world = Vec3{10, 2, 5} + Vec3{c.ahead_up_right.x, c.ahead_up_right.y, -c.ahead_up_right.z};
        Vec3 s = cam.world_to_screen_point(world);
        EXPECT_NEAR(s.x, c.screen.x, 0.01f) << c.what;
        EXPECT_NEAR(s.y, c.screen.y, 0.01f) << c.what;
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f) << c.what;
    }

    // The front end's window size moves the centre.
    Screen::set_size(800, 600);
    Vec3 s = cam.world_to_screen_point({30, 2, 5});
    EXPECT_NEAR(s.x, 400, 0.01f);
    EXPECT_NEAR(s.y, 300, 0.01f);
}

TEST_F(CameraTest, ScreenPointToRayPassesThroughTheProjectedPoint) {
    Camera& cam = driving_camera();
    for (Vec3 p : {Vec3{40, 7, -3}, Vec3{15, -1, 12}, Vec3{100, 2, 5}}) {
        Ray ray = cam.screen_point_to_ray(cam.world_to_screen_point(p));
        Vec3 to_p = p - ray.origin;
        float along = glm::dot(to_p, ray.direction);
        EXPECT_GT(along, 0);
        EXPECT_LT(glm::length(to_p - ray.direction * along), 1e-3f);
        EXPECT_NEAR(glm::dot(ray.origin - Vec3(10, 2, 5), kRight), cam.nearClipPlane, 0.2f);
    }
}

// The renderer draws with view_matrix() and projection_matrix(); a marker placed by
// world_to_screen_point() must sit on what the renderer drew.
TEST_F(CameraTest, MatricesAgreeWithWorldToScreenPoint) {
    Camera& persp = driving_camera();
    Camera& ortho = driving_camera();
    ortho.orthographic = true;
    ortho.viewport = {0.5f, 0, 0.5f, 0.5f};
    for (Camera* cam : {&persp, &ortho}) {
        for (Vec3 p : {Vec3{40, 7, -3}, Vec3{15, -1, 12}}) {
            glm::vec4 clip = cam->projection_matrix() * cam->view_matrix() * glm::vec4(p, 1);
            Vec3 ndc = Vec3(clip) / clip.w;
            ViewportRect r = cam->pixel_rect();
            Vec3 s = cam->world_to_screen_point(p);
            EXPECT_NEAR(s.x, r.x + (ndc.x * 0.5f + 0.5f) * r.width, 0.05f) << cam->orthographic;
            EXPECT_NEAR(s.y, r.y + (ndc.y * 0.5f + 0.5f) * r.height, 0.05f) << cam->orthographic;
            EXPECT_GT(ndc.z, -1);  // inside the depth range
            EXPECT_LT(ndc.z, 1);
        }
    }
}

TEST_F(CameraTest, OrthographicMinimapInACorner) {
    // Looking straight down from 100 m, drawn in the top-right quarter-size corner.
    SceneObject& o = engine.create_object("mapcam");
    o.set_pose({0, 100, 0}, euler(90, 0, 0));
    Camera& map = o.add_component<Camera>();
    map.orthographic = true;
    map.orthographicSize = 50;
    map.viewport = {0.75f, 0.75f, 0.25f, 0.25f};
    map.cullingMask = 1 << 10;

    Vec3 below = map.world_to_screen_point({0, 0, 0});
    EXPECT_NEAR(below.x, 1120, 0.01f);
    EXPECT_NEAR(below.y, 630, 0.01f);
    EXPECT_NEAR(below.z, 100, 1e-3f);
    // North (+z) is up on the map, 50 m is the top edge of the corner.
    EXPECT_NEAR(map.world_to_screen_point({0, 0, 50}).y, 720, 0.01f);

    EXPECT_TRUE(map.draws_layer(10));
    EXPECT_FALSE(map.draws_layer(0));
    EXPECT_TRUE(driving_camera().draws_layer(0));  // default: every layer
}

}  // namespace
}  // namespace citybus
