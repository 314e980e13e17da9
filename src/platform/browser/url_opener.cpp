/*
 * Passes web links to a browser outside the game. open_url() checks the link with valid_url(),
 * then calls the launcher that is set, or just logs the link if there is none. The system launcher
 * runs its program by exec, with no shell in between, in a process detached from the game.
 */
#include "platform/browser/url_opener.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/log.h"

namespace citybus::browser {

namespace {

Launcher& launcher() {
    static Launcher l;
    return l;
}

// Only `s` is lowered, so `prefix` must be given in lower case. The cast matters because tolower()
// is undefined for negative char values.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The program's full path on PATH, or "" (looked up before forking: the child only calls exec).
std::string on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        // Empty entries are skipped: "/a::/b" tries /a and then /b, not the current directory.
        if (dir.empty()) continue;
        std::string full = dir + "/" + program;
        if (::access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}

bool spawn_detached(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    std::string program = args[0].find('/') == std::string::npos ? on_path(args[0]) : args[0];
    if (program.empty()) {
        log_line("Browser: " + args[0] + " was not found");
        return false;
    }
    // Built before the fork, so the child allocates nothing. The pointers lead into `args`, which
    // must stay unchanged until exec.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Fork twice so the browser is nobody's child to wait for; the middle process goes at once.
    pid_t middle = ::fork();
    if (middle < 0) return false;
    if (middle == 0) {
        ::setsid();
        pid_t browser = ::fork();
        if (browser == 0) {
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::_exit(browser < 0 ? 1 : 0);
    }
    int status = 0;
    // Reaps the middle process, trying again if a signal interrupts the wait. Success means the
    // second fork worked; a failed exec in the browser process is not reported here.
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool valid_url(std::string_view url) {
    if (url.size() > 2048) return false;
    size_t rest;
    if (starts_with_nocase(url, "https://"))
        rest = 8;
    else if (starts_with_nocase(url, "http://"))
        rest = 7;
    else
        return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    // A host: something before the path, query or fragment, and not only a port or credentials.
    std::string_view authority = url.substr(rest);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    return !authority.empty() && authority[0] != ':';
}

bool open_url(std::string_view url) {
    const std::string link(url);
    if (!valid_url(url)) {
        // Never echo a hostile link whole into the log.
        std::string shown = link.substr(0, 80);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        log_line("Browser: refused to open '" + shown + "': only http and https links go out");
        return false;
    }
    const Launcher& l = launcher();
    // A run without a launcher counts as success, so callers behave the same with or without a
    // browser.
    if (!l) {
        log_line("Browser: " + link + " (no browser in this run)");
        return true;
    }
    log_line("Browser: opening " + link);
    if (!l({"xdg-open", link})) {
        log_line("Browser: could not start the browser for " + link);
        return false;
    }
    return true;
}

// An empty launcher brings back the mode that only logs.
void set_launcher(Launcher l) { launcher() = std::move(l); }

Launcher system_browser() { return spawn_detached; }

}  // namespace citybus::browser
