/*
 * Filters addresses before they leave the game and passes the http and https ones to one
 * process-wide launcher. open_in_browser checks and logs first, then calls whatever
 * set_browser_launcher last installed. xdg_open_launcher is one such launcher: it starts a child
 * process and leaves a detached thread to collect it.
 */
#include "platform/web/system_browser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/web/web_request.h"

extern char** environ;

namespace citybus {

namespace {

BrowserLauncher& launcher() {
    static BrowserLauncher l;
    return l;
}

// An address as it may go into the log: no control characters, not endless.
std::string printable(const std::string& url) {
    // Cut before the replacement, so a 250-byte address is logged as its first 200 bytes plus
    // "...". The bytes are replaced because a refused address can hold line breaks.
    std::string s = url.substr(0, 200);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
    if (url.size() > s.size()) s += "...";
    return s;
}

}  // namespace

bool open_in_browser(const std::string& url) {
    if (!is_web_address(url)) {
        log_line("Browser: refused to open \"" + printable(url) + "\": not an http or https address");
        return false;
    }
    log_line("Browser: opening " + url);
    BrowserLauncher& l = launcher();
    // An empty std::function would throw when called, so having no launcher counts as not opened.
    return l ? l(url) : false;
}

BrowserLauncher set_browser_launcher(BrowserLauncher l) {
    BrowserLauncher old = std::move(launcher());
    launcher() = std::move(l);
    return old;
}

bool xdg_open_launcher(const std::string& url) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char> program(std::begin("xdg-open"), std::end("xdg-open"));
    std::vector<char> address(url.begin(), url.end());
    // The copied range has no terminator, which argv strings need.
    address.push_back('\0');
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc and not errno goes to strerror.
    int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        log_line(std::string("Browser: cannot start xdg-open: ") + std::strerror(rc));
        return false;
    }
    // Reaped on the side so no finished child is left behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace citybus
