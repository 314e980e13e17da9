#pragma once
// The headless runner's script in the desktop game (--script FILE): the same commands, asked before
// every frame of the window's loop.

#include <string>

#include "app/desktop/desktop_app.h"

namespace citybus {

// Reads and checks the whole script up front (a syntax error runs nothing) and hangs it on `options`.
// False with `error` ("citybus: cannot read the script FILE" or "script:LINE: ...").
bool use_desktop_script(const std::string& path, DesktopOptions& options, std::string& error);

}  // namespace citybus
