// The built `citybus` binary, run as a test harness runs it.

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

#include "platform/files/folder_lock.h"
#include "platform/save_store.h"

namespace citybus {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Binary : public ::testing::Test {
protected:
    Binary() {
        m_dir = fs::temp_directory_path() / ("citybus-binary-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    ~Binary() override { fs::remove_all(m_dir); }

    struct Result {
        int code;
        std::string out;
        std::string err;
    };
    // Runs the binary with `args`; a script, if given, is written to a file and passed with --script.
    Result run(const std::string& args, const std::string& script = {}) {
        std::string cmd = std::string("'") + CITYBUS_EXE + "' " + args;
        if (!script.empty()) {
            std::ofstream(m_dir / "run.script") << script;
            cmd += " --script '" + (m_dir / "run.script").string() + "'";
        }
        cmd += " >'" + (m_dir / "out").string() + "' 2>'" + (m_dir / "err").string() + "'";
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_all(m_dir / "out"),
                read_all(m_dir / "err")};
    }
    std::string data() const { return "--data-dir '" + (m_dir / "data").string() + "'"; }

    fs::path m_dir;
};

TEST_F(Binary, ExitCodesAndOutputFormat) {
    // A broken save file is moved aside and said so in the log: a line at game time 0.
    std::ofstream(m_dir / "data" / "save.db") << "this is not a database";
    const std::string good =
        "save-int e2e 5\n"
        "expect-save-int e2e 5\n"
        "wait 0.5\n"
        "expect Time.time 0.5\n";
    Result r = run("--headless " + data() + " --seed 3 --fps 50", good);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("[0.00] SaveStore: ", 0), 0u) << r.out;
    std::istringstream lines(r.out);
    const std::regex stamped(R"(\[[0-9]+\.[0-9]{2}\] .*)");
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    bool moved_aside = false;
    for (auto& f : fs::directory_iterator(m_dir / "data"))
        moved_aside |= f.path().filename().string().rfind("save.db.corrupt-", 0) == 0;
    EXPECT_TRUE(moved_aside);

    r = run("--headless " + data(), good + "expect-save-int e2e 6\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("script:5: expect-save-int e2e: expected 6, found the integer 5"), std::string::npos)
        << r.err;

    r = run("--headless " + data(), "wait 1\nwiat 2\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("script:2: unknown command wiat"), std::string::npos) << r.err;
}

// The garage's swipe list says which level it shows on every step: a minute and more of it prints
// that line once and then how often it came again, and scripts still find it.
TEST_F(Binary, TheGarageSaysItsSelectedLevelOnceNotFiftyTimesASecond) {
    Result r = run("--headless " + data() + " --seconds 1",
                   "wait 3\nexpect-scene Garage\nwait 70\nexpect-log \"Current Selected Level0\"\n");
    EXPECT_EQ(r.code, 0) << r.err;
    size_t said = 0, lines = 0;
    long repeats = 0;
    std::istringstream out(r.out);
    const std::regex repeated(R"(\[[0-9]+\.[0-9]{2}\] \(repeated ([0-9]+) more times\))");
    for (std::string line; std::getline(out, line); ++lines) {
        std::smatch m;
        said += line.ends_with("] Current Selected Level0");
        if (std::regex_match(line, m, repeated)) repeats = std::stol(m[1]);
    }
    EXPECT_EQ(said, 1u) << r.out;
    EXPECT_GT(repeats, 50 * 70) << r.out;  // a line every fixed step of the 72 s in the garage
    EXPECT_LT(lines, 100u) << r.out;
}

TEST_F(Binary, BadUsageExitsTwo) {
    // Each bad command line stops at once, with what was wrong on standard error.
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--headless --fps 0", "--fps: a number above 0 and at most 1000 is expected, found 0"},
        {"--headless --fps fast", "found fast"},
        {"--headless --fps inf", "--fps: a number above 0 and at most 1000 is expected, found inf"},
        {"--headless --fps nan", "found nan"},
        {"--headless --fps 1e300", "--fps: a number above 0 and at most 1000 is expected, found 1e300"},
        {"--headless --fps 1000.5", "found 1000.5"},
        {"--headless --seconds -1", "--seconds: a number from 0 to 1000000 is expected, found -1"},
        {"--headless --seconds 1e300", "found 1e300"},
        {"--headless --seed -4", "found -4"},
        {"--headless --seed 18446744073709551616",
         "--seed: a whole number from 0 to 18446744073709551615 is expected, found 18446744073709551616"},
        {"--headless --seed 99999999999999999999999", "found 99999999999999999999999"},
        {"--headless --bogus", "bogus"},
        {"--headless --script /no/such/file", "/no/such/file"},
        {"--headless --script /dev/zero", "citybus: the script /dev/zero is larger than 4 MiB"},
        {"--headless --scene NoSuchScene", "NoSuchScene"},
    };
    for (const Case& c : cases) {
        Result r = run(std::string(c.args) + " " + data());
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(run("--help").code, 0);
    // The bounds themselves are good.
    Result r = run("--headless " + data() + " --fps 1000 --seed 18446744073709551615 --seconds 0");
    EXPECT_EQ(r.code, 0) << r.err;
}

// Two copies on one folder would each write their own wallet over the other's earnings.
TEST_F(Binary, ASecondCopyOnTheSameFolderTouchesNothing) {
    const fs::path folder = m_dir / "data";
    {
        SaveStore store;
        ASSERT_TRUE(store.open((folder / "save.db").string()));
        store.set_int("money", 100);
    }
    const std::string before = read_all(folder / "save.db");
    FolderLock first;  // this test stands for the copy that is playing
    ASSERT_EQ(first.take(folder.string()), FolderLock::Result::Taken);

    Result r = run("--headless " + data(), "save-int money 1\n");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.err.find("citybus: the data folder " + folder.string() + " is in use by another copy of the game (process " +
                         std::to_string(getpid()) + "); close it first, this run changes nothing"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_all(folder / "save.db"), before);
    for (const char* side : {"save.db-wal", "save.db-shm"}) EXPECT_FALSE(fs::exists(folder / side)) << side;

    first.release();
    r = run("--headless " + data(), "expect-save-int money 100\nsave-int money 1\n");
    EXPECT_EQ(r.code, 0) << r.err;
    SaveStore store;
    ASSERT_TRUE(store.open((folder / "save.db").string()));
    EXPECT_EQ(store.get_int("money"), 1);
}

TEST_F(Binary, AFolderThatCannotKeepTheSaveStopsTheRun) {
    // A plain file where the data folder should be: nothing the run earns could be kept, even as root.
    std::ofstream(m_dir / "blocker") << "not a folder";
    const std::string folder = (m_dir / "blocker" / "data").string();
    Result r = run("--headless --data-dir '" + folder + "'", "save-int money 5\n");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.err.find("citybus: nothing could be saved: the data folder " + folder + " cannot be made ("),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_all(m_dir / "blocker"), "not a folder");
}

}  // namespace
}  // namespace citybus
