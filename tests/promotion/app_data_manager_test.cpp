#include "promotion/app_data_manager.h"

#include "platform/scene_manager.h"
#include "promotion_fixture.h"

namespace citybus::testing {
namespace {

using AppDataManagerTest = PromotionTest;

// Every field of the record, to compare two records whole.
std::vector<std::string> fields_of(const AppDataManager& r) {
    return {std::to_string(r.isBannerVisible),
            r.bannerIconURL,
            r.bannerDescription,
            r.bannerTargetURL,
            std::to_string(r.isVideoVisible),
            r.videoIconURL,
            r.videoDescription,
            r.videoURL,
            r.videoTargetURL,
            std::to_string(r.videoCounterLimit),
            std::to_string(r.isDataReady)};
}

TEST_F(AppDataManagerTest, WindowsAndUnixLineEndsGiveTheSameRecord) {
    ListFile list;
    list.bannerText = "  Truck Simulator \t";
    list.more = {"7"};
    AppDataManager& unix_ends = ready_record(list);
    AppDataManager& windows_ends = engine.create_object("other").add_component<AppDataManager>();
    windows_ends.ParseAppData(list.text("\r\n"));
    EXPECT_EQ(fields_of(unix_ends), fields_of(windows_ends));
    EXPECT_TRUE(windows_ends.isDataReady);
    EXPECT_EQ(windows_ends.bannerDescription, "Truck Simulator");
    EXPECT_EQ(windows_ends.videoCounterLimit, 7);
    EXPECT_EQ(windows_ends.videoTargetURL, "https://play.example/store?id=coach");
    EXPECT_TRUE(logged("Uygulama verileri başarıyla işlendi."));
}

TEST_F(AppDataManagerTest, ParsesEachLineByItsRule) {
    struct Case {
        const char* name;
        std::vector<std::string> more;  // lines 10 and after
        int limit;
    };
    std::vector<Case> limits = {
        {"nine lines", {}, 3},
        {"line feed after line nine: an empty tenth line", {""}, 3},
        {"0", {"0"}, 1},
        {"250", {"250"}, 99},
        {"a word", {"often"}, 3},
        {"5 with spaces", {" 5 "}, 5},
        {"negative", {"-7"}, 1},
        {"plus sign", {"+12"}, 12},
        {"beyond 32 bits", {"99999999999"}, 3},
        {"decimal", {"5.0"}, 3},
        {"lines after the tenth ignored", {"4", "80", "junk"}, 4},
    };
    for (const Case& c : limits) {
        ListFile list;
        list.more = c.more;
        AppDataManager& r = engine.create_object(c.name).add_component<AppDataManager>();
        r.ParseAppData(list.text());
        EXPECT_TRUE(r.isDataReady) << c.name;
        EXPECT_EQ(r.videoCounterLimit, c.limit) << c.name;
    }

    std::vector<std::pair<std::string, bool>> flags = {{"1", true},    {"1 ", true},    {" 1\t", true},
                                                       {"yes", false}, {"true", false}, {"01", false},
                                                       {"", false},    {"0", false}};
    for (const auto& [line, visible] : flags) {
        ListFile list;
        list.bannerVisible = line;
        list.videoVisible = line;
        AppDataManager& r = engine.create_object("flags").add_component<AppDataManager>();
        r.ParseAppData(list.text());
        EXPECT_EQ(r.isBannerVisible, visible) << "\"" << line << "\"";
        EXPECT_EQ(r.isVideoVisible, visible) << "\"" << line << "\"";
    }

    ListFile list;
    list.bannerIcon = " http://icons.example/ban\rner.png ";
    list.videoIcon = "http://icons.example/vi\rdeo.png\r";
    list.videoText =
        "\xC2\xA0"
        "Coach Driver"
        "\xE3\x80\x80";  // a no-break and an ideographic space
    AppDataManager& r = engine.create_object("icons").add_component<AppDataManager>();
    r.ParseAppData(list.text());
    EXPECT_EQ(r.bannerIconURL, "http://icons.example/banner.png");
    EXPECT_EQ(r.videoIconURL, "http://icons.example/video.png");
    EXPECT_EQ(r.videoDescription, "Coach Driver");
}

TEST_F(AppDataManagerTest, EightLinesLeaveTheRecordNotReadyAndUntouched) {
    ListFile list;
    std::string text = list.text();
    text = text.substr(0, text.rfind('\n'));  // drop line 9
    AppDataManager& r = engine.create_object("r").add_component<AppDataManager>();
    r.ParseAppData(text);
    EXPECT_FALSE(r.isDataReady);
    EXPECT_FALSE(r.isBannerVisible);
    EXPECT_EQ(r.bannerDescription, "");
    EXPECT_EQ(r.videoCounterLimit, 3);
    EXPECT_TRUE(logged("TXT içeriği eksik veya hatalı."));
    EXPECT_FALSE(logged("Uygulama verileri"));
}

TEST_F(AppDataManagerTest, TriesTheAddressesInOrderUntilOneAnswers) {
    ListFile list;
    server.answer("/primary.txt", 503, "text/plain", "busy");
    server.answer("/fallback.txt", 200, "text/plain", list.text());
    AppDataManager& r = record({"/primary.txt", "/fallback.txt", "/primary.txt"});
    EXPECT_FALSE(r.isDataReady);
    ASSERT_TRUE(run_until(engine, [&] { return r.isDataReady; }));
    run_frames(engine, 10);
    EXPECT_EQ(log_texts(), (std::vector<std::string>{
                               "Erişim başarısız: " + server.url("/primary.txt"),
                               "Veri başarıyla yüklendi. Kullanılan TXT URL: " + server.url("/fallback.txt"),
                               "Uygulama verileri başarıyla işlendi.",
                           }));
    EXPECT_EQ(server.hits("/primary.txt"), 1);  // the third address is not tried
    EXPECT_EQ(r.bannerDescription, "Truck Simulator");
}

TEST_F(AppDataManagerTest, WhenNoAddressAnswersTheRecordStaysNotReady) {
    server.answer("/a.txt", 404, "text/html", "no");
    std::string refused;
    {
        TestHttpServer gone;
        refused = gone.url("/apps.txt");
    }
    AppDataManager& r = record({"/a.txt", refused, "ftp://files.example/apps.txt"});
    ASSERT_TRUE(run_until(engine, [&] { return logged("Hiçbir TXT URL'sine erişilemedi."); }));
    EXPECT_EQ(log_texts(), (std::vector<std::string>{
                               "Erişim başarısız: " + server.url("/a.txt"),
                               "Erişim başarısız: " + refused,
                               "Erişim başarısız: ftp://files.example/apps.txt",
                               "Hiçbir TXT URL'sine erişilemedi.",
                           }));
    run_frames(engine, 30);
    EXPECT_FALSE(r.isDataReady);
}

TEST_F(AppDataManagerTest, AShortFileEndsTheDownloadWithoutTryingTheOthers) {
    ListFile list;
    std::string eight = list.text().substr(0, list.text().rfind('\n'));
    server.answer("/short.txt", 200, "text/plain", eight);
    server.answer("/full.txt", 200, "text/plain", list.text());
    AppDataManager& r = record({"/short.txt", "/full.txt", "/full.txt"});
    ASSERT_TRUE(run_until(engine, [&] { return logged("TXT içeriği eksik veya hatalı."); }));
    run_frames(engine, 30);
    EXPECT_EQ(log_texts(), (std::vector<std::string>{
                               "Veri başarıyla yüklendi. Kullanılan TXT URL: " + server.url("/short.txt"),
                               "TXT içeriği eksik veya hatalı.",
                           }));
    EXPECT_EQ(server.hits("/full.txt"), 0);
    EXPECT_FALSE(r.isDataReady);
}

// A scene to load while the record lives on.
BuildSteps empty_scene() {
    engine().create_object("Something");
    co_yield 1.0f;
}

TEST_F(AppDataManagerTest, OneRecordPerRunSurvivesLoadsAndDuplicatesGo) {
    engine.scenes().register_scene("Other", empty_scene);
    SceneObject& holder = engine.create_object("Holder");
    SceneObject& o = engine.create_object("AppDataManager", &holder);
    auto& first = o.add_component<AppDataManager>();
    EXPECT_EQ(AppDataManager::Instance(), &first);
    EXPECT_EQ(o.parent(), nullptr);  // a root object, so it can outlive its scene

    SceneObject& dup = engine.create_object("AppDataManager");
    dup.add_component<AppDataManager>();
    EXPECT_TRUE(dup.destroying());
    EXPECT_EQ(AppDataManager::Instance(), &first);

    ASSERT_TRUE(engine.scenes().load_now("Other"));
    run_frames(engine, 2);
    ASSERT_EQ(engine.find_all<AppDataManager>(true).size(), 1u);
    EXPECT_EQ(AppDataManager::Instance(), &first);
    EXPECT_EQ(engine.find_object("Holder"), nullptr);  // its old parent went with the scene
}

TEST_F(AppDataManagerTest, ANewRunStartsWithoutARecord) {
    record({"", "", ""});
    ASSERT_NE(AppDataManager::Instance(), nullptr);
    {
        Engine next;
        EXPECT_EQ(AppDataManager::Instance(), nullptr);
        auto& again = next.create_object("AppDataManager").add_component<AppDataManager>();
        EXPECT_FALSE(again.object().destroying());
        EXPECT_EQ(AppDataManager::Instance(), &again);
    }
}

}  // namespace
}  // namespace citybus::testing
