// The city map file: any text parses to a map or a fault with its line; a map that parses lays out,
// or is refused, within the memory and time of any other (libFuzzer's -rss_limit_mb and -timeout).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "scenes/city/city_layout.h"
#include "scenes/city/city_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto map = citybus::parse_city_map(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!map) return 0;
    auto layout = citybus::layout_city(*map, &error);
    if (layout) (void)layout->nav_geometry();
    return 0;
}
