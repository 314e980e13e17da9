#include "promotion/app_data_manager.h"

#include <algorithm>

#include "platform/web/web_request.h"
#include "promotion/promotion_text.h"

namespace citybus {

CITYBUS_COMPONENT(AppDataManager);

namespace {

// Where the run keeps its one record: with the engine, so a new run (or a test's engine) starts with
// none.
struct RecordSlot : System {
    Ref<AppDataManager> instance;
};

}  // namespace

void AppDataManager::describe(Describe<AppDataManager>& d) {
    d.field("txtURLs", &AppDataManager::txtURLs)
        .field("isBannerVisible", &AppDataManager::isBannerVisible)
        .field("bannerIconURL", &AppDataManager::bannerIconURL)
        .field("bannerDescription", &AppDataManager::bannerDescription)
        .field("bannerTargetURL", &AppDataManager::bannerTargetURL)
        .field("isVideoVisible", &AppDataManager::isVideoVisible)
        .field("videoIconURL", &AppDataManager::videoIconURL)
        .field("videoDescription", &AppDataManager::videoDescription)
        .field("videoURL", &AppDataManager::videoURL)
        .field("videoTargetURL", &AppDataManager::videoTargetURL)
        .field("videoCounterLimit", &AppDataManager::videoCounterLimit)
        .field("isDataReady", &AppDataManager::isDataReady);
}

AppDataManager* AppDataManager::Instance() {
    if (!Engine::exists()) return nullptr;
    auto* slot = engine().find_system<RecordSlot>();
    AppDataManager* record = slot ? slot->instance.get() : nullptr;
    return record && !record->destroying() ? record : nullptr;
}

void AppDataManager::Awake() {
    if (Instance() && Instance() != this) {
        engine().destroy(object());
        return;
    }
    engine().system<RecordSlot>().instance = this;
    if (object().parent()) object().set_parent(nullptr);
    engine().dont_destroy_on_load(object());
    start_routine(TryLoadAppDataSequentially());
}

Routine AppDataManager::TryLoadAppDataSequentially() {
    const std::vector<std::string> addresses = txtURLs;
    for (const std::string& url : addresses) {
        // No time-out of its own: the request ends when the platform ends it.
        std::shared_ptr<WebRequest> request = WebRequest::get(url);
        co_await wait_for(request);
        if (request->succeeded()) {
            log_line("Veri başarıyla yüklendi. Kullanılan TXT URL: " + url);
            ParseAppData(request->text());
            co_return;
        }
        log_line("Erişim başarısız: " + url);
    }
    log_line("Hiçbir TXT URL'sine erişilemedi.");
}

void AppDataManager::ParseAppData(std::string_view txtContent) {
    using promotion::trim;
    std::vector<std::string_view> lines = promotion::split_lines(txtContent);
    if (lines.size() < 9) {
        log_line("TXT içeriği eksik veya hatalı.");
        return;
    }
    auto without_cr = [](std::string_view s) {
        std::string out(s);
        std::erase(out, '\r');
        return out;
    };
    isBannerVisible = trim(lines[0]) == "1";
    bannerIconURL = without_cr(trim(lines[1]));
    bannerDescription = std::string(trim(lines[2]));
    bannerTargetURL = std::string(trim(lines[3]));
    isVideoVisible = trim(lines[4]) == "1";
    videoIconURL = without_cr(trim(lines[5]));
    videoDescription = std::string(trim(lines[6]));
    videoURL = std::string(trim(lines[7]));
    videoTargetURL = std::string(trim(lines[8]));
    if (lines.size() >= 10)
        if (std::optional<int32_t> n = promotion::parse_int32(lines[9]))
            videoCounterLimit = std::clamp(*n, 1, 99);
    isDataReady = true;
    log_line("Uygulama verileri başarıyla işlendi.");
}

}  // namespace citybus
