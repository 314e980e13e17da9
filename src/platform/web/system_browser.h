#pragma once
// Opening an address in the system browser (store pages, the maker's pages). Only http and https
// addresses are opened. Where they go is the launcher's choice: by default none, the address is only
// written to the log, which is what headless runs and tests want; the desktop game sets
// xdg_open_launcher. Tests put in a launcher of their own to see what would have been opened.

#include <functional>
#include <string>

namespace citybus {

using BrowserLauncher = std::function<bool(const std::string& url)>;

// Logs "Browser: opening URL" and hands the address to the launcher; refuses (and logs) any address
// that is not http or https. Returns whether it was handed on and the launcher took it.
bool open_in_browser(const std::string& url);

// The launcher for the rest of the run; null: log only. Gives back the one it replaces.
BrowserLauncher set_browser_launcher(BrowserLauncher launcher);

// Starts `xdg-open URL` as a child process with exactly that argument vector, never through a shell,
// with no input, and does not wait for it.
bool xdg_open_launcher(const std::string& url);

}  // namespace citybus
