// The desktop game as the player starts it: `citybus` under Xvfb, from the startup scene, with
// --screenshot and --bench-frames. Skipped where there is no xvfb-run.
#if CITYBUS_HAS_DESKTOP

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop_test_support.h"
#include "platform/files/folder_lock.h"

namespace citybus {
namespace {

namespace fs = std::filesystem;
using testing_support::Picture;
using testing_support::Rgb;

class DesktopGame : public ::testing::Test {
protected:
    void SetUp() override { m_dir = testing_support::fresh_dir("game_" + std::string(test_info()->name())); }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(m_dir);
    }
    const ::testing::TestInfo* test_info() const {
        return ::testing::UnitTest::GetInstance()->current_test_info();
    }
    // `citybus ARGS` with its own save folder; gives the exit code, the output in `output`. Not under X,
    // `env` (arguments of env(1)) sets the environment it runs in.
    int game(const std::string& args, bool under_x = true, const std::string& env = "") {
        fs::path log = m_dir / "out.log";
        std::string command =
            std::string(CITYBUS_EXE) + " --data-dir " + (m_dir / "data").string() + " " + args;
        int code = under_x ? testing_support::run_under_xvfb(command, log) : [&] {
            // As under Xvfb, the children run without the leak checker: SDL's failed start leaves
            // D-Bus's own allocations behind, which is not the game's to free.
            std::string line = "env " + env + " LSAN_OPTIONS=detect_leaks=0 " + command;
            int status = std::system((line + " > " + log.string() + " 2>&1").c_str());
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
                             // The city's navigation mesh is built on a worker: give a busy machine time.
                             "wait 8\n"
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

// From the startup scene through the garage's level 1 button into "GamePlay": the garage's level
// list, the board that opens at the bus's location with its five job rows, and the driving panel
// with the fuel bar once the board is closed, each sampled where the layout puts it.
TEST_F(DesktopGame, TheGarageTheBoardAndTheDrivingPanelShow) {
    need_x();
    const Rgb level_blue{0.18, 0.42, 0.78}, go_green{0.2, 0.66, 0.34}, fuel_green{0.545, 1, 0};
    fs::path script = m_dir / "play.txt";

    std::ofstream(script) << "wait 3\nexpect-scene Garage\n";
    Picture garage = shot("--seed 2 --script " + script.string(), 5);
    ASSERT_TRUE(garage.ok()) << output;
    EXPECT_GT(garage.spread(), 0.05);
    // Level 1's card (open, grown at the swipe list's start) in the middle of the bottom panel, level
    // 2's to its right (locked, dimmed, shrunk).
    EXPECT_GT(garage.count_near(level_blue, 0.08, 708, 630, 120, 36), 3000);
    EXPECT_LT(garage.count_near(level_blue, 0.08, 886, 590, 100, 40), 100);

    std::ofstream(script) << "wait 3\nclick MenuManager.levels[0]\nwait 8\nexpect-scene GamePlay\n"
                             "expect MenuCanvas.missioncanvas.activeSelf true\n";
    Picture board = shot("--seed 2 --script " + script.string(), 5);
    ASSERT_TRUE(board.ok()) << output;
    EXPECT_GT(board.spread(), 0.05);
    // Five rows, each with its green "Take job" button at the right end.
    for (int k = 0; k < 5; ++k)
        EXPECT_GT(board.count_near(go_green, 0.08, 875, 225 + 82 * k, 135, 40), 2500) << "job row " << k + 1;
    // Below the last row the board's panel ends.
    EXPECT_LT(board.count_near(go_green, 0.08, 875, 650, 135, 40), 50);

    std::ofstream(script) << "wait 3\nclick MenuManager.levels[0]\nwait 8\n"
                             "press MenuCanvas.newmissionclose\nwait 1.5\n";
    Picture driving = shot("--seed 2 --script " + script.string(), 5);
    ASSERT_TRUE(driving.ok()) << output;
    // The fuel bar, full, top-left; no board rows any more.
    EXPECT_GT(driving.count_near(fuel_green, 0.1, 84, 44, 186, 16), 2000);
    EXPECT_LT(driving.count_near(go_green, 0.08, 875, 225, 135, 40), 50);
}

// The game still plays when its folder cannot keep the save, and says so at the top of the window.
TEST_F(DesktopGame, AFolderThatCannotKeepTheSaveIsShownOnScreen) {
    need_x();
    const Rgb banner_red{0.62, 0.08, 0.06};
    Picture fine = shot("", 30);
    ASSERT_TRUE(fine.ok()) << output;
    EXPECT_LT(fine.count_near(banner_red, 0.08, 340, 0, 600, 70), 200);

    fs::remove_all(m_dir / "data");
    std::ofstream(m_dir / "data") << "a file where the folder should be";
    Picture told = shot("", 30);
    ASSERT_TRUE(told.ok()) << output;
    EXPECT_GT(told.count_near(banner_red, 0.08, 340, 0, 600, 70), 8000);
    EXPECT_NE(output.find("SaveStore: the data folder " + (m_dir / "data").string() + " cannot be made ("),
              std::string::npos)
        << output;
}

TEST_F(DesktopGame, ASecondCopyOnTheSameFolderOnlySaysSo) {
    need_x();
    const Rgb banner_red{0.62, 0.08, 0.06};
    FolderLock first;  // this test stands for the copy that is playing
    ASSERT_EQ(first.take((m_dir / "data").string()), FolderLock::Result::Taken);
    fs::path png = m_dir / "in_use.png";
    EXPECT_EQ(game("--screenshot " + png.string() + " --frames 5"), 2) << output;
    EXPECT_NE(output.find("is in use by another copy of the game (process " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << output;
    Picture p = Picture::load(png);
    ASSERT_TRUE(p.ok()) << output;
    // The message in the middle of the window, and no scene behind it.
    EXPECT_GT(p.count_near(banner_red, 0.08, 140, 300, 1000, 120), 20000);
    EXPECT_LT(p.count_near(banner_red, 0.08, 0, 0, 1280, 200), 10);
    EXPECT_FALSE(fs::exists(m_dir / "data" / "save.db"));
}

// The cab view from the driver's seat: through the windscreen the road runs ahead below the middle
// of the picture, its lane lines crossing the row, where the old windscreen was one flat dark panel;
// the cab's displays keep to the left edge.
TEST_F(DesktopGame, TheCabViewLooksThroughTheWindscreenAtTheRoad) {
    need_x();
    const Rgb dark_glass{0.16, 0.18, 0.2};
    fs::path script = m_dir / "cab.txt";
    std::ofstream(script) << "wait 1.5\npress MenuCanvas.newmissionclose\nwait 1.2\n"
                             "press cameraset.camcode.changeCamera\nwait 0.5\n"
                             "expect cameraset.camcode.hoodView true\n"
                             "expect cameraset.minimapincar.activeSelf true\n";
    Picture cab = shot("--seed 2 --scene GamePlay --script " + script.string(), 3);
    ASSERT_TRUE(cab.ok()) << output;
    const int x = 440, y = 390, w = 400, h = 140;
    EXPECT_LT(cab.count_near(dark_glass, 0.06, x, y, w, h), w * h / 20) << cab.mean(x, y, w, h).text();
    EXPECT_GT(cab.mean(x, y, w, h).luma(), 0.25) << cab.mean(x, y, w, h).text();
    EXPECT_GT(cab.largest_step(x, 450, w), 0.2);
    // The picture's very middle is the view ahead too, not a panel or a display.
    EXPECT_LT(cab.count_near(dark_glass, 0.06, 600, 330, 80, 60), 240) << cab.mean(600, 330, 80, 60).text();
}

// `citybus --autoplay N` in the window: the "Autoplay" tab at the top edge while it plays, one line per
// paid job as headless, and the window closes with 0 once the jobs are paid.
TEST_F(DesktopGame, AutoplayPlaysInTheWindowUnderItsLabelAndExitsWhenPaid) {
    need_x();
    const Rgb label_yellow{1, 0.84, 0.04};
    Picture playing = shot("--seed 2 --autoplay 1", 30);
    ASSERT_TRUE(playing.ok()) << output;
    EXPECT_GT(playing.count_near(label_yellow, 0.2, 590, 0, 100, 20), 25);
    Picture player = shot("--seed 2", 30);
    ASSERT_TRUE(player.ok()) << output;
    EXPECT_LT(player.count_near(label_yellow, 0.2, 590, 0, 100, 20), 5);

    ASSERT_EQ(game("--seed 2 --autoplay 1"), 0) << output;
    EXPECT_NE(output.find("job 1: pay "), std::string::npos) << output;
    // As headless, a script does not go with it.
    EXPECT_EQ(game("--autoplay 1 --script " + (m_dir / "out.log").string(), false), 2) << output;
}

// Behind the showroom's back window the country road rolls by: the scenery mover lays its tiles and
// its camera's picture shows through the window, grass and road, changing from one second to the
// next while the showroom around the window stands still.
TEST_F(DesktopGame, TheCountryRoadRollsByBehindTheShowroomWindow) {
    need_x();
    const Rgb grass{0.36, 0.6, 0.26};
    fs::path script = m_dir / "garage.txt";
    std::ofstream(script) << "wait 3\nexpect-scene Garage\nexpect-count Move 1\n"
                             "expect PoolManager.cam Camera@GarageCamera\n";
    Picture first = shot("--seed 2 --script " + script.string(), 5);
    Picture later = shot("--seed 2 --script " + script.string(), 65);
    ASSERT_TRUE(first.ok() && later.ok()) << output;
    // The window under the sign, left of the bus; the ceiling over the room stands still.
    const int x = 260, y = 300, w = 340, h = 80;
    EXPECT_GT(first.count_near(grass, 0.12, x, y, w, h), 2000);
    EXPECT_GT(later.count_near(grass, 0.12, x, y, w, h), 2000);
    int moved = 0, room_moved = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) moved += first.at(x + i, y + j).distance(later.at(x + i, y + j)) > 0.1;
    for (int j = 0; j < 50; ++j)
        for (int i = 0; i < 200; ++i)
            room_moved += first.at(280 + i, 120 + j).distance(later.at(280 + i, 120 + j)) > 0.1;
    EXPECT_GT(moved, w * h / 10);
    EXPECT_LT(room_moved, 30);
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

TEST_F(DesktopGame, WithNoDisplayItSaysInOneLineHowToPlayAnywayAndStops) {
    struct Case {
        const char* env;
        const char* why;
    };
    // A display that does not answer would otherwise get SDL's offscreen window, which nobody sees.
    const Case cases[] = {
        {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
         "citybus: no display (DISPLAY and WAYLAND_DISPLAY are unset), so no window can open; "},
        {"-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:59999",
         "citybus: the display DISPLAY=:59999 does not answer ("},
    };
    const std::string exe = CITYBUS_EXE;
    const std::string how = "; to play anyway: 'xvfb-run -a " + exe +
                            " --screenshot shot.png --frames 120' to look (a picture of a virtual screen), '" +
                            exe + " --headless' to run with no window\n";
    for (const Case& c : cases) {
        EXPECT_EQ(game("--seconds 0.5", false, c.env), 1) << c.env;
        EXPECT_EQ(output.rfind(c.why, 0), 0u) << c.env << "\n" << output;
        EXPECT_NE(output.find(how), std::string::npos) << c.env << "\n" << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.env << "\n" << output;
        EXPECT_FALSE(fs::exists(m_dir / "data")) << "nothing ran, nothing was saved";
    }
}

}  // namespace
}  // namespace citybus

#endif  // CITYBUS_HAS_DESKTOP
