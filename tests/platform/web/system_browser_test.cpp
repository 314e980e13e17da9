/*
 * Checks which addresses open_in_browser passes to the launcher and what it logs, with a recording
 * or absent launcher in place of the real one. set_browser_launcher returns the previous launcher,
 * and each test puts it back before it ends.
 */
#include "platform/web/system_browser.h"

#include <gtest/gtest.h>

#include "platform/engine.h"

namespace citybus::testing {
namespace {

TEST(SystemBrowser, HandsOnlyWebAddressesToTheLauncher) {
    Engine engine;
    std::vector<std::string> opened;
    BrowserLauncher before = set_browser_launcher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(open_in_browser("https://play.example/store?id=citybus"));
    EXPECT_TRUE(open_in_browser("http://maker.example/"));
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "; rm -rf ~", "--help",
                            "https://x.example/a b", "intent://scan/#Intent;end"})
        EXPECT_FALSE(open_in_browser(bad)) << bad;
    // The recording launcher refers to the local opened, so it must be replaced before that goes
    // out of scope.
    set_browser_launcher(std::move(before));

    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://play.example/store?id=citybus", "http://maker.example/"}));
    EXPECT_TRUE(engine.log().contains("Browser: opening https://play.example/store?id=citybus"));
    EXPECT_TRUE(engine.log().contains("Browser: refused to open \"file:///etc/passwd\""));
}

TEST(SystemBrowser, WithNoLauncherTheAddressIsOnlyLogged) {
    Engine engine;
    BrowserLauncher before = set_browser_launcher(nullptr);
    // The address passes the check and is logged, but with nothing to open it the result is false.
    EXPECT_FALSE(open_in_browser("https://play.example/store"));
    set_browser_launcher(std::move(before));
    EXPECT_TRUE(engine.log().contains("Browser: opening https://play.example/store"));
}

}  // namespace
}  // namespace citybus::testing
