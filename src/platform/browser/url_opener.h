#pragma once
// Opening a link in the system browser. Only http and https links go out, each as one argument to
// xdg-open, started without a shell, so nothing in a link is ever read as a command. Until a front
// end turns the system browser on (the desktop game does), links are only written to the log:
// headless runs and tests never start a browser.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace citybus::browser {

// Starts a program with these arguments (argv[0] is the program); false when it could not start.
using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

// http:// or https://, a host, no spaces or control characters, at most 2048 bytes.
bool valid_url(std::string_view url);

// Opens the link; a link that may not go out gets a log line and false.
bool open_url(std::string_view url);

// Who starts the browser: null (the default) only logs; tests put their own here.
void set_launcher(Launcher launcher);
// xdg-open, found on PATH, in a process of its own that the game never waits for.
Launcher system_browser();

}  // namespace citybus::browser
