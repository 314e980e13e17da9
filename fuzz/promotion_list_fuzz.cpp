// The downloaded promotion list: any text fills the record or is refused with a log line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/engine.h"
#include "promotion/app_data_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace citybus;
    // One engine and one record for the whole run, as in the game, which parses each list it gets.
    static Engine* game = new Engine;
    static AppDataManager& record = []() -> AppDataManager& {
        AppDataManager& r = game->create_object("AppDataManager").add_component<AppDataManager>();
        r.txtURLs.clear();  // no downloads: the list comes from the fuzzer
        return r;
    }();
    record.ParseAppData(std::string_view(reinterpret_cast<const char*>(data), size));
    game->log().clear();
    return 0;
}
