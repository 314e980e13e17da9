// The desktop game as the player starts it: `citybus` under Xvfb, from the startup scene, with
// --screenshot and --bench-frames. Skipped where there is no xvfb-run.
//
// Still to come here, once the UI painter and the script runner are in the desktop game: from the
// startup scene through the garage's level 1 button into "GamePlay", open the board, and check the
// board's five job rows and the HUD's fuel bar in the screenshot (a --script drives the clicks, then
// `shot(...)` takes the picture and the rows are sampled like the regions below).
#if CITYBUS_HAS_DESKTOP

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game(c.args, false), 2) << c.args;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.args << "\n" << output;
    }
}

}  // namespace
}  // namespace citybus

#endif  // CITYBUS_HAS_DESKTOP
