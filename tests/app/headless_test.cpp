// The built `citybus` binary, run as a test harness runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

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

TEST_F(Binary, BadUsageExitsTwo) {
    const char* cases[] = {
        "--headless --fps 0",
        "--headless --fps fast",
        "--headless --seconds -1",
        "--headless --seed -4",
        "--headless --bogus",
        "--headless --script /no/such/file",
        "--headless --scene NoSuchScene",
    };
    for (const char* args : cases) {
        Result r = run(std::string(args) + " " + data());
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
    EXPECT_EQ(run("--help").code, 0);
}

}  // namespace
}  // namespace citybus
