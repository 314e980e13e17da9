// Every script under tests/scripts runs through the built game and must pass. A first-line comment
// "# run: FLAGS" adds command-line flags (for example --scene GamePlay --seed 3).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace citybus {
namespace {

namespace fs = std::filesystem;

// Paths are relative to the scripts folder, since they become both the test parameter and the
// source of the test name. A missing folder gives an empty list instead of an exception from the
// iterator.
std::vector<std::string> script_files() {
    std::vector<std::string> out;
    fs::path root = fs::path(CITYBUS_TESTS_DIR) / "scripts";
    if (!fs::exists(root)) return out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.path().extension() == ".script") out.push_back(fs::relative(e.path(), root).string());
    // Directory iteration has no defined order, so the sort keeps the test order the same on each
    // machine.
    std::sort(out.begin(), out.end());
    return out;
}

std::string read_all(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ScriptFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptFile, Passes) {
    fs::path script = fs::path(CITYBUS_TESTS_DIR) / "scripts" / GetParam();
    std::string flags;
    {
        std::ifstream in(script);
        std::string first;
        std::getline(in, first);
        // "# run:" is six characters long, so "# run: --seed 3" leaves " --seed 3". The flags go
        // into the shell command unquoted, which lets the shell split them into separate
        // arguments.
        if (first.rfind("# run:", 0) == 0) flags = first.substr(6);
    }
    std::string name = GetParam();
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    // The process id and the flattened script name keep tests that run in parallel out of each
    // other's saves.
    fs::path dir = fs::temp_directory_path() / ("citybus-script-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string cmd = std::string("'") + CITYBUS_EXE + "' --headless --data-dir '" + dir.string() + "' " + flags +
                      " --script '" + script.string() + "' >'" + (dir / "out").string() + "' 2>'" +
                      (dir / "err").string() + "'";
    int status = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code; -1 marks a command that did not exit
    // normally and can never equal 0.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_EQ(code, 0) << read_all(dir / "err") << "\n--- log ---\n" << read_all(dir / "out");
    fs::remove_all(dir);
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    // Drops the seven characters of ".script", so "menu/shop.script" becomes "menu_shop".
    // GoogleTest wants unique names of letters, digits and underscores, so "a-b.script" and
    // "a_b.script" cannot both exist.
    std::string n = info.param.substr(0, info.param.size() - 7);
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptFile, ::testing::ValuesIn(script_files()), test_name);

// The benchmark's driving script, as the README gives it, runs headless to its end: the bus crosses
// town and stands on the far location's start marker.
TEST(BenchScript, DrivingRunsToItsEnd) {
    // The bench folder sits beside the tests folder, hence parent_path. With a trailing slash on
    // CITYBUS_TESTS_DIR, parent_path would only strip the slash.
    fs::path script = fs::path(CITYBUS_TESTS_DIR).parent_path() / "bench" / "scripts" / "driving.script";
    ASSERT_TRUE(fs::exists(script)) << script;
    fs::path dir = fs::temp_directory_path() / ("citybus-bench-driving-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string cmd = std::string("'") + CITYBUS_EXE + "' --headless --data-dir '" + dir.string() +
                      "' --scene GamePlay --seed 2 --script '" + script.string() + "' >'" +
                      (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << read_all(dir / "err");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace citybus
