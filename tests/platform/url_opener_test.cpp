/*
 * Checks which links are accepted, what reaches the launcher, and how a program is started. The
 * launcher is global state: the second test swaps in fakes that record or refuse the call, and a
 * guard resets it afterwards. The last test starts a real program through the system launcher and
 * looks for the file it makes.
 */
#include "platform/browser/url_opener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/engine.h"

namespace citybus {
namespace {

namespace fs = std::filesystem;

// Puts the launcher back whatever the test did.
struct LauncherGuard {
    // Null is also the state the second test starts from, where a link is logged and nothing is
    // launched.
    ~LauncherGuard() { browser::set_launcher(nullptr); }
};

TEST(UrlOpener, OnlyWellFormedWebLinksGoOut) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://citybus.example.com", true},
        {"http://example.com/a?b=c#d", true},
        {"HTTPS://Example.com", true},
        {"https://user@example.com:8080/x", true},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:80", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"-https://example.com", false},
        {"example.com", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(browser::valid_url(c.url), c.ok) << c.url;
    // 20 characters of prefix and 2048 of path make 2068: well formed, but too long.
    EXPECT_FALSE(browser::valid_url("https://example.com/" + std::string(2048, 'a')));
}

TEST(UrlOpener, HandsTheLinkToXdgOpenAsOneArgumentOrOnlyLogsIt) {
    Engine engine;
    // A failed ASSERT returns early, while the launcher may still refer to the local vector below;
    // the guard's destructor runs on that way out too.
    LauncherGuard guard;
    EXPECT_TRUE(browser::open_url("https://citybus.example.com/a;b"));
    EXPECT_TRUE(engine.log().contains("Browser: https://citybus.example.com/a;b (no browser in this run)"));

    std::vector<std::vector<std::string>> launched;
    browser::set_launcher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    // The shell syntax must arrive unchanged within a single argument. The file link after it must
    // be turned down before the launcher is called, so just one launch is recorded.
    EXPECT_TRUE(browser::open_url("https://citybus.example.com/$(reboot)"));
    EXPECT_FALSE(browser::open_url("file:///etc/passwd"));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://citybus.example.com/$(reboot)"}));
    EXPECT_TRUE(engine.log().contains("Browser: refused to open 'file:///etc/passwd'"));

    // A launcher that reports failure makes open_url() return false and log the link.
    browser::set_launcher([](const std::vector<std::string>&) { return false; });
    EXPECT_FALSE(browser::open_url("https://citybus.example.com"));
    EXPECT_TRUE(
        engine.log().contains("Browser: could not start the browser for https://citybus.example.com"));
}

TEST(UrlOpener, TheSystemLauncherStartsTheProgramWithoutAShell) {
    Engine engine;
    // The process id keeps test runs at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("citybus-url-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A shell would split this name and run the command inside it.
    const fs::path made = dir / "a;touch b $(touch c)";
    ASSERT_TRUE(browser::system_browser()({"touch", made.string()}));
    // The program runs on its own, detached: give it a moment to appear.
    for (int i = 0; i < 200 && !fs::exists(made); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(made));
    EXPECT_FALSE(fs::exists(dir / "b"));
    EXPECT_FALSE(fs::exists("c"));
    // A missing program is reported by the call itself, although a started one runs detached.
    EXPECT_FALSE(browser::system_browser()({"citybus-no-such-program"}));
    EXPECT_TRUE(engine.log().contains("Browser: citybus-no-such-program was not found"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace citybus
