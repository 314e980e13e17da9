// Low on fuel, the autoplay refuels as a player would: from the board it drives to the nearest pump,
// the bay charges the missing fuel and fills the tank, and it drives back to a location's board and
// plays on.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
// GCC 12 warns, wrongly, that std::regex's own state machine may read an uninitialised std::function
// (-Wmaybe-uninitialized, in the optimised sanitizer build); quiet for that header alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <string>

#include "app/autoplay.h"
#include "bus/fuel_point.h"
#include "bus/fuelui.h"
#include "platform/audio/clip_names.h"
#include "platform/engine.h"
#include "platform/save_store.h"
#include "platform/scene_manager.h"
#include "platform/ui/ui.h"
#include "scenes/scene_names.h"
#include "scenes/scenes.h"
#include "state/save_keys.h"

namespace citybus {
namespace {

namespace fs = std::filesystem;

struct Shift {
    explicit Shift(const std::string& name) {
        data = fs::temp_directory_path() / ("citybus-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine.random().seed(4);
        register_game_clips();
        auto store = std::make_unique<SaveStore>();
        store->open((data / SaveStore::kFileName).string());
        engine.set_save_store(std::move(store));
        register_scenes(engine.scenes());
        engine.scenes().load_now(kStartupScene);
    }
    ~Shift() { fs::remove_all(data); }

    // Plays until the autoplay ends; once the first job is paid the tank is at `tank`.
    Autoplay::Status play(Autoplay& autoplay, float tank) {
        bool lowered = false;
        for (int frame = 0; frame < 60 * 60 * 60; ++frame) {
            if (!lowered && autoplay.jobs_paid() == 1) {
                bar()->fillAmount = tank;
                lowered = true;
            }
            Autoplay::Status s = autoplay.step(engine);
            if (s != Autoplay::Status::Playing) return s;
            engine.frame(1.0 / 60);
        }
        return Autoplay::Status::Playing;
    }
    // The fuel bar, also while its panel is hidden under the board.
    Image* bar() {
        auto gauges = engine.find_all<fuelui>(true);
        return gauges.empty() ? nullptr : gauges[0]->fuelvalue.get();
    }
    float tank() { return bar()->fillAmount; }

    fs::path data;
    Engine engine;
};

TEST(AutoplayRefuel, LowOnFuelItBuysATankAtThePumpAndPlaysOn) {
    Shift shift("autoplay-refuel");
    std::ostringstream out;
    Autoplay autoplay(2, out);
    ASSERT_EQ(shift.play(autoplay, 0.15f), Autoplay::Status::Done) << autoplay.failure() << "\n" << out.str();
    // Back at the board on 15 %: the refuel comes before the second job and charges the missing
    // 85 % of 5000 (and the little burned on the way to the pump); the wallet goes on from there.
    const std::regex refuel(R"(^refuel: paid (\d+), wallet (\d+)$)"), job(R"(^job (\d+): pay (\d+), wallet (\d+)$)");
    std::istringstream lines(out.str());
    std::vector<std::string> said;
    for (std::string l; std::getline(lines, l);) said.push_back(l);
    ASSERT_EQ(said.size(), 3u) << out.str();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(said[0], m, job)) << said[0];
    int wallet = std::stoi(m[3]);
    EXPECT_EQ(wallet, 5000 + std::stoi(m[2]));
    ASSERT_TRUE(std::regex_match(said[1], m, refuel)) << said[1];
    const int paid = std::stoi(m[1]);
    EXPECT_GE(paid, 4250);
    EXPECT_LT(paid, 4400);
    wallet -= paid;
    EXPECT_EQ(std::stoi(m[2]), wallet);
    ASSERT_TRUE(std::regex_match(said[2], m, job)) << said[2];
    EXPECT_EQ(std::stoi(m[1]), 2);
    wallet += std::stoi(m[2]);
    EXPECT_EQ(std::stoi(m[3]), wallet) << said[2];
    EXPECT_EQ(shift.engine.save().get_int(keys::money), wallet);
    // A full tank, less what the drive back and a job burn.
    EXPECT_GT(shift.tank(), 0.95f);
    EXPECT_TRUE(shift.engine.log().contains("reklam"));  // the bay's own word, 3 s after a fill
}

TEST(AutoplayRefuel, AWalletThatCannotPayPlaysOnWithoutGoingToThePump) {
    Shift shift("autoplay-no-money");
    shift.engine.save().set_int(keys::startpara, 1);  // the first-run grant is spent
    shift.engine.save().set_int(keys::money, 10);
    std::ostringstream out;
    Autoplay autoplay(2, out);
    ASSERT_EQ(shift.play(autoplay, 0.15f), Autoplay::Status::Done) << autoplay.failure() << "\n" << out.str();
    EXPECT_EQ(out.str().find("refuel"), std::string::npos) << out.str();
    EXPECT_LT(shift.tank(), 0.15f);
}

}  // namespace
}  // namespace citybus
