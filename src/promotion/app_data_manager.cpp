/*
 * Fetches a small line-based text from the first address that answers and turns it into the banner
 * and video fields. Awake() makes the first component the engine's one record and starts the
 * routine. The routine tries txtURLs in order and passes the first successful body to
 * ParseAppData(), which fills the fields and then sets isDataReady. Instance() finds the record
 * again through RecordSlot.
 */
#include "promotion/app_data_manager.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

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
    // A record that is being destroyed counts as none, so a new one can take its place in Awake().
    return record && !record->destroying() ? record : nullptr;
}

void AppDataManager::Awake() {
    // A second component destroys its own object and returns before it registers or starts a load,
    // so the first one's data stays.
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
    // A copy, because the routine is suspended during each request and txtURLs could change
    // meanwhile; url refers into this vector across the co_await.
    const std::vector<std::string> addresses = txtURLs;
    for (const std::string& url : addresses) {
        // No time-out of its own: the request ends when the platform ends it.
        std::shared_ptr<WebRequest> request = WebRequest::get(url);
        co_await wait_for(request);
        if (request->succeeded()) {
            log_line("Veri başarıyla yüklendi. Kullanılan TXT URL: " + url);
            // text() is a view into the request, which stays alive through this call. The search
            // ends here even if the parser refuses the text, which leaves isDataReady as it was.
            ParseAppData(request->text());
            co_return;
        }
        log_line("Erişim başarısız: " + url);
    }
    log_line("Hiçbir TXT URL'sine erişilemedi.");
}

void AppDataManager::ParseAppData(std::string_view txtContent) {
    using promotion::trim;
    if (txtContent.size() > kMaxListBytes) {
        log_line("TXT içeriği çok büyük (" + std::to_string(txtContent.size()) + " bayt, en çok " +
                 std::to_string(kMaxListBytes) + ").");
        return;
    }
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
    // Whether every value of an entry fits its bound; the first that does not is logged.
    auto fits = [&](const char* entry, std::initializer_list<std::pair<int, size_t>> values) {
        for (auto [line, bound] : values) {
            const size_t length = trim(lines[line - 1]).size();
            if (length <= bound) continue;
            log_line("TXT satırı " + std::to_string(line) + " çok uzun (" + std::to_string(length) +
                     " bayt, en çok " + std::to_string(bound) + "): " + entry + " gösterilmiyor.");
            return false;
        }
        return true;
    };
    // The two entries are judged apart: a video address that is too long hides the video and
    // leaves the banner alone.
    const bool banner = fits("banner", {{2, kMaxAddressBytes}, {3, kMaxTextBytes}, {4, kMaxAddressBytes}});
    const bool video = fits(
        "video", {{6, kMaxAddressBytes}, {7, kMaxTextBytes}, {8, kMaxAddressBytes}, {9, kMaxAddressBytes}});
    // A refused entry reads as empty lines: hidden, with no values.
    auto value = [&](bool taken, int line) { return taken ? trim(lines[line - 1]) : std::string_view(); };
    // Only an exact "1" after trimming shows the entry; "true" or an empty line hides it.
    isBannerVisible = value(banner, 1) == "1";
    bannerIconURL = without_cr(value(banner, 2));
    bannerDescription = std::string(value(banner, 3));
    bannerTargetURL = std::string(value(banner, 4));
    isVideoVisible = value(video, 5) == "1";
    videoIconURL = without_cr(value(video, 6));
    videoDescription = std::string(value(video, 7));
    videoURL = std::string(value(video, 8));
    videoTargetURL = std::string(value(video, 9));
    // The tenth line, when it is a number, is held to 1 to 99: "0" gives 1, "250" gives 99 and "7"
    // stays 7. Missing or unreadable, it leaves the current limit in place.
    if (lines.size() >= 10)
        if (std::optional<int32_t> n = promotion::parse_int32(lines[9]))
            videoCounterLimit = std::clamp(*n, 1, 99);
    // Set after the other fields, so code that sees it true finds them filled. It is set even when
    // an entry was refused.
    isDataReady = true;
    log_line("Uygulama verileri başarıyla işlendi.");
}

}  // namespace citybus
