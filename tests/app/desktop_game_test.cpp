// The desktop game as the player starts it: `citybus` under Xvfb, from the startup scene, with
// --screenshot and --bench-frames. Skipped where there is no xvfb-run.
//
// Still to come here, once the UI painter draws the scenes' UI and "GamePlay" has its board and HUD:
// extend ScriptDrivesTheWindowFromTheStartupSceneIntoGamePlay to open the board, and check the
// board's five job rows and the HUD's fuel bar in its screenshot, sampled like the regions of the
// renderer's tests.
#if CITYBUS_HAS_DESKTOP

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop_test_support.h"

namespace citybus {
namespace {

namespace fs = std::filesystem;
using testing_support::Picture;

class DesktopGame : public ::testing::Test {
protected:
    void SetUp() override { m_dir = testing_support::fresh_dir("game_" + std::string(test_info()->name())); }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(m_dir);
    }
    const ::testing::TestInfo* test_info() const {
        return ::testing::UnitTest::GetInstance()->current_test_info();
    }
    // `citybus ARGS` with its own save folder; gives the exit code, the output in `output`.
    int game(const std::string& args, bool under_x = true) {
        fs::path log = m_dir / "out.log";
        std::string command =
            std::string(CITYBUS_EXE) + " --data-dir " + (m_dir / "data").string() + " " + args;
        int code = under_x ? testing_support::run_under_xvfb(command, log) : [&] {
            int status = std::system((command + " > " + log.string() + " 2>&1").c_str());
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }();
        output = testing_support::read_text(log);
        return code;
    }
    // A screenshot of the game after `frames` frames.
    Picture shot(const std::string& args, int frames) {
        fs::path png = m_dir / "shot.png";
        EXPECT_EQ(game(args + " --screenshot " + png.string() + " --frames " + std::to_string(frames)), 0)
            << output;
        return Picture::load(png);
    }
    void need_x() {
        if (!testing_support::have_xvfb()) GTEST_SKIP() << "no xvfb-run on this machine";
    }
    fs::path m_dir;
    std::string output;
};

TEST_F(DesktopGame, OpensTheWindowAtTheStartupSceneAndSavesItsPicture) {
    need_x();
    Picture p = shot("", 30);
    ASSERT_TRUE(p.ok()) << output;
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    EXPECT_NE(output.find("Desktop: OpenGL"), std::string::npos) << output;
    // The run keeps its save store in the folder it was given.
    EXPECT_TRUE(fs::exists(m_dir / "data" / "save.db"));
}

TEST_F(DesktopGame, ScriptDrivesTheWindowFromTheStartupSceneIntoGamePlay) {
    need_x();
    fs::path script = m_dir / "level1.txt";
    std::ofstream(script) << "wait 3\n"
                             "expect-scene Garage\n"
                             "click MenuManager.levels[0]\n"
                             "wait 3\n"
                             "expect-scene GamePlay\n"
                             "expect LevelManager.levels[0].active true\n";
    Picture p = shot("--script " + script.string(), 2);
    EXPECT_TRUE(p.ok()) << output;

    // A failed expectation ends the run with 1 and the script's line, before any picture.
    std::ofstream(script) << "wait 3\nexpect-scene GamePlay\n";
    fs::path png = m_dir / "never.png";
    EXPECT_EQ(game("--script " + script.string() + " --screenshot " + png.string()), 1) << output;
    EXPECT_NE(output.find("script:2: "), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(png));
}

TEST_F(DesktopGame, WithoutHeadlessTheWindowRunsTheGivenSecondsAndCloses) {
    need_x();
    ASSERT_EQ(game("--seconds 0.5"), 0) << output;
    EXPECT_NE(output.find("Desktop: OpenGL"), std::string::npos) << output;
}

TEST_F(DesktopGame, BenchmarkModePrintsFrameTimes) {
    need_x();
    ASSERT_EQ(game("--scene GamePlay --bench-frames 30"), 0) << output;
    EXPECT_NE(output.find("bench: 1280x720 GamePlay: frames 30  min "), std::string::npos) << output;
    for (const char* figure : {" median ", " p99 ", " fps "})
        EXPECT_NE(output.find(figure), std::string::npos) << figure << "\n" << output;
}

TEST_F(DesktopGame, BadFlagsAndUnknownScenesStopBeforeAnyWindow) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--screenshot a.png --frames 0",
         "citybus: --frames: a whole number of at least 1 is expected, found 0"},
        {"--bench-frames", "citybus: --bench-frames needs a value"},
        {"--scene Nowhere", "citybus: --scene Nowhere: no scene of that name"},
        {"--headless --screenshot a.png",
         "citybus: --screenshot, --bench-frames and --fullscreen are for the desktop"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game(c.args, false), 2) << c.args;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.args << "\n" << output;
    }
}

}  // namespace
}  // namespace citybus

#endif  // CITYBUS_HAS_DESKTOP
