// The headless autoplay plays whole jobs from the startup scene: one line per paid job, each job's
// pay landing in the wallet, from every start location the seed can draw.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
// GCC 12 warns, wrongly, that std::regex's own state machine may read an uninitialised std::function
// (-Wmaybe-uninitialized, in the optimised sanitizer build); quiet for that header alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <string>

namespace citybus {
namespace {

namespace fs = std::filesystem;

struct PlayRun {
    int code;
    std::string out, err;
};

PlayRun autoplay(const fs::path& data, int jobs, int seed) {
    fs::path out = data / "out", err = data / "err";
    std::string cmd = std::string("'") + CITYBUS_EXE + "' --headless --data-dir '" + data.string() +
                      "' --autoplay " + std::to_string(jobs) + " --seed " + std::to_string(seed) + " >'" +
                      out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(cmd.c_str());
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
}

// The paid jobs a run printed, checked against each other: numbered from 1, each wallet the one
// before plus the pay (or less a refuel's price). Gives the last wallet.
int check_jobs(const std::string& out, int jobs, int wallet) {
    const std::regex line(R"(^job (\d+): pay (\d+), wallet (-?\d+)$)");
    const std::regex refuel(R"(^refuel: paid (\d+), wallet (-?\d+)$)");
    std::istringstream lines(out);
    int seen = 0;
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        if (std::regex_match(l, m, refuel)) {
            wallet -= std::stoi(m[1]);
            EXPECT_EQ(std::stoi(m[2]), wallet) << l;
            continue;
        }
        if (!std::regex_match(l, m, line)) continue;
        ++seen;
        EXPECT_EQ(std::stoi(m[1]), seen) << l;
        int pay = std::stoi(m[2]);
        EXPECT_GT(pay, 0) << l;
        EXPECT_EQ(std::stoi(m[3]), wallet + pay) << l;
        wallet += pay;
    }
    EXPECT_EQ(seen, jobs) << out;
    return wallet;
}

// The garage as the next start shows it, checked by a script on the same store.
PlayRun garage_check(const fs::path& data, const std::string& expectations) {
    fs::path script = data / "garage.script";
    std::ofstream(script) << "wait 3\nexpect-scene Garage\n" << expectations;
    fs::path out = data / "out", err = data / "err";
    std::string cmd = std::string("'") + CITYBUS_EXE + "' --headless --data-dir '" + data.string() +
                      "' --script '" + script.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(cmd.c_str());
    std::ifstream in(err);
    std::ostringstream s;
    s << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", s.str()};
}

class AutoplaySeed : public ::testing::TestWithParam<int> {};

// Seeds 2, 8, 1, 4, 5 and 3 draw the start locations 0 to 5.
TEST_P(AutoplaySeed, PlaysThreeJobsFromAFreshInstall) {
    fs::path data = fs::temp_directory_path() / ("citybus-autoplay-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(GetParam()));
    fs::remove_all(data);
    fs::create_directories(data);
    PlayRun r = autoplay(data, 3, GetParam());
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    check_jobs(r.out, 3, 5000);  // the first-run grant, then three payouts
    // Three jobs paid in one play of level 1 complete it: level 2 opens, level 1 shows its mark.
    PlayRun g = garage_check(data,
                             "expect-save-int level2ok 1\n"
                             "expect MenuManager.levels[1].interactable true\n"
                             "expect MenuManager.levelcompleted[0].activeSelf true\n"
                             "expect MenuManager.levels[2].interactable false\n");
    EXPECT_EQ(g.code, 0) << g.err;
    fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(StartLocations, AutoplaySeed, ::testing::Values(2, 8, 1, 4, 5, 3));

// A long shift through the day and the traffic: with seed 3 the sixth job once turned a corner
// too wide, hit a lamp post and ended up wedged against a tree on the pavement.
TEST(Autoplay, PlaysTenJobsInARow) {
    fs::path data = fs::temp_directory_path() / ("citybus-autoplay-ten-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    PlayRun r = autoplay(data, 10, 3);
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    check_jobs(r.out, 10, 5000);
    fs::remove_all(data);
}

TEST(Autoplay, GoesOnFromAnExistingStore) {
    fs::path data = fs::temp_directory_path() / ("citybus-autoplay-again-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    PlayRun first = autoplay(data, 1, 6);
    ASSERT_EQ(first.code, 0) << first.err;
    int wallet = check_jobs(first.out, 1, 5000);
    PlayRun second = autoplay(data, 2, 7);
    EXPECT_EQ(second.code, 0) << second.err;
    check_jobs(second.out, 2, wallet);
    // Three jobs, but over two plays: level 1 is not completed yet.
    PlayRun g = garage_check(data,
                             "expect-save-int level2ok 0\n"
                             "expect MenuManager.levels[1].interactable false\n");
    EXPECT_EQ(g.code, 0) << g.err;
    fs::remove_all(data);
}

}  // namespace
}  // namespace citybus
