// A script as the headless runner reads it, before anything runs: any text gives a script or a
// syntax error with its line, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    citybus::ScriptSyntaxError error;
    auto script = citybus::Script::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!script && (error.line < 1 || error.message.empty())) std::abort();
    return 0;
}
