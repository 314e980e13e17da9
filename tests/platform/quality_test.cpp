/*
 * Checks the start values of the quality level and the target frame rate, and that both keep what
 * was set when another scene is loaded.
 */
#include "platform/quality.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/scene_manager.h"

namespace citybus {
namespace {

TEST(QualityTest, StartValuesRangeAndSceneLoads) {
    Engine engine;
    EXPECT_EQ(QualitySettings::level(), 2);
    EXPECT_EQ(QualitySettings::level_name(2), "Medium");
    EXPECT_EQ(Application::target_frame_rate(), -1);

    engine.scenes().register_scene("Garage", []() -> BuildSteps { co_return; });
    engine.scenes().register_scene("GamePlay", []() -> BuildSteps { co_return; });
    engine.scenes().load_now("Garage");
    QualitySettings::set_level(5);
    Application::set_target_frame_rate(60);
    QualitySettings::set_level(6);
    // Neither 6 nor -1 may take hold: the level is still 5 below.
    QualitySettings::set_level(-1);
    EXPECT_TRUE(engine.log().contains("QualitySettings: no quality level 6; kept 5"));
    engine.scenes().load_now("GamePlay");
    EXPECT_EQ(QualitySettings::level(), 5);
    EXPECT_EQ(Application::target_frame_rate(), 60);

    // Both are set through static calls, so put the start values back for later tests.
    QualitySettings::set_level(QualitySettings::kStartLevel);
    Application::set_target_frame_rate(Application::kStartFrameRate);
}

}  // namespace
}  // namespace citybus
