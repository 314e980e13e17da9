/*
 * Checks how a list text becomes an AppDataManager record, both from text handed straight to
 * ParseAppData and from downloads off a local server. Parsing tests change single lines of a
 * ListFile, then read the record's fields and the engine's log right after the call. Download
 * tests let record() start the fetch on waking and run frames until a field or a log line shows
 * the outcome. Only one record lives per run: a further one is marked for destruction as it is
 * added, but stays usable until frames run, and several tests here rely on that.
 */
#include "promotion/app_data_manager.h"

#include <functional>

#include "platform/scene_manager.h"
#include "promotion_fixture.h"

namespace citybus::testing {
namespace {

using AppDataManagerTest = PromotionTest;

// Every field of the record, to compare two records whole.
std::vector<std::string> fields_of(const AppDataManager& r) {
    // Flags and numbers are turned into text so that one vector holds the whole record and a
    // failed comparison prints both sides. A field missing from this list would differ unnoticed,
    // so a new one has to be added here.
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

// The first record is the run's own and the second is a duplicate already marked for destruction.
// No frame runs after it is added, so its reference holds to the end of the test.
TEST_F(AppDataManagerTest, WindowsAndUnixLineEndsGiveTheSameRecord) {
    ListFile list;
    list.bannerText = "  Truck Simulator \t";
    list.more = {"7"};
    AppDataManager& unix_ends = ready_record(list);
    AppDataManager& windows_ends = engine.create_object("other").add_component<AppDataManager>();
    // Splitting at line feeds alone would leave a carriage return on all lines but the last. The
    // flag would then read as 1 with a carriage return after it, and the tenth line's 7 is last
    // only because nothing follows it.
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
    // The limit is a whole number held within 1 to 99, so 0 and -7 give 1 and 250 gives 99. Text
    // that is not wholly a 32-bit integer leaves the 3 a new record starts with. This is why
    // 99999999999 ends at 3 and not at 99.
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
        // The first case's record becomes the run's own and the later ones are duplicates. They
        // can still be parsed into and read because this test never runs a frame.
        AppDataManager& r = engine.create_object(c.name).add_component<AppDataManager>();
        r.ParseAppData(list.text());
        EXPECT_TRUE(r.isDataReady) << c.name;
        EXPECT_EQ(r.videoCounterLimit, c.limit) << c.name;
    }

    // A flag is on only when the line, with the blanks around it removed, is exactly 1. It is
    // compared as text and not as a number, so 01 is off.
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
    // A carriage return is dropped from an icon address even in the middle, where trimming the
    // ends would not reach it.
    list.bannerIcon = " http://icons.example/ban\rner.png ";
    list.videoIcon = "http://icons.example/vi\rdeo.png\r";
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, the C of Coach would become part of the escape. The result shows that trimming knows
    // Unicode blanks and not just ASCII ones.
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
    // 3 is the value the record had before the call, not one read from the text.
    EXPECT_EQ(r.videoCounterLimit, 3);
    EXPECT_TRUE(logged("TXT içeriği eksik veya hatalı."));
    // The log is searched for a part of a line, so this short piece would match the success
    // message.
    EXPECT_FALSE(logged("Uygulama verileri"));
}

// Each value has a bound: at it the entry is taken, one byte over it the entry (banner or video) is
// refused with a log line and the other entry stands.
TEST_F(AppDataManagerTest, AnEntryWithAValueOverItsBoundIsRefused) {
    const size_t text = AppDataManager::kMaxTextBytes, address = AppDataManager::kMaxAddressBytes;
    // Builds a well-formed address of exactly the given length. The length must be at least the 21
    // bytes of the head, or the unsigned subtraction wraps round to a huge count.
    auto url = [](size_t length) {
        std::string head = "https://play.example/";
        return head + std::string(length - head.size(), 'a');
    };
    struct Case {
        const char* name;
        std::function<void(ListFile&)> change;
        bool banner, video;  // taken
        // The start of the expected refusal line. An empty text means that the success message is
        // the only line expected.
        const char* said;
    };
    const std::vector<Case> cases = {
        {"banner text at its bound", [&](ListFile& l) { l.bannerText = std::string(text, 'b'); }, true, true,
         ""},
        {"banner text over it, blanks around not counted",
         [&](ListFile& l) { l.bannerText = "  " + std::string(text + 1, 'b') + " \r"; }, false, true,
         "TXT satırı 3 çok uzun (501 bayt, en çok 500): banner gösterilmiyor."},
        {"a description in two-byte letters over it",
         [&](ListFile& l) {
             // The bound is in bytes, not letters: 251 letters of two bytes each make 502, over
             // the 500 allowed, though 251 single-byte letters would pass.
             l.videoText.clear();
             for (size_t i = 0; i < 251; ++i) l.videoText += "ş";
         },
         true, false, "TXT satırı 7 çok uzun (502 bayt, en çok 500): video gösterilmiyor."},
        {"video address at its bound", [&](ListFile& l) { l.video = url(address); }, true, true, ""},
        {"video address over it", [&](ListFile& l) { l.video = url(address + 1); }, true, false,
         "TXT satırı 8 çok uzun (2049 bayt, en çok 2048): video gösterilmiyor."},
        {"banner icon over it", [&](ListFile& l) { l.bannerIcon = url(address + 1); }, false, true,
         "TXT satırı 2 çok uzun"},
        {"banner store page over it", [&](ListFile& l) { l.bannerTarget = url(address + 1); }, false, true,
         "TXT satırı 4 çok uzun"},
        {"video icon over it", [&](ListFile& l) { l.videoIcon = url(address + 1); }, true, false,
         "TXT satırı 6 çok uzun"},
        {"video store page over it", [&](ListFile& l) { l.videoTarget = url(address + 1); }, true, false,
         "TXT satırı 9 çok uzun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFile list;
        c.change(list);
        AppDataManager& r = engine.create_object("r").add_component<AppDataManager>();
        // Cleared after the component is added, so that the lines counted below come from
        // ParseAppData alone.
        engine.log().clear();
        r.ParseAppData(list.text());
        // Refusing one entry does not fail the list: the record is ready in every case.
        EXPECT_TRUE(r.isDataReady);
        EXPECT_EQ(r.isBannerVisible, c.banner);
        // A refused entry is left empty, not cut to its bound, so no shortened text or broken
        // address can reach a panel.
        EXPECT_EQ(r.bannerDescription.empty(), !c.banner);
        EXPECT_EQ(r.bannerIconURL.empty(), !c.banner);
        EXPECT_EQ(r.isVideoVisible, c.video);
        EXPECT_EQ(r.videoURL.empty(), !c.video);
        EXPECT_EQ(r.videoDescription.empty(), !c.video);
        if (*c.said) {
            // Fatal on a mismatch, because the next line indexes the first log entry.
            ASSERT_EQ(engine.log().lines().size(), 2u);
            EXPECT_TRUE(engine.log().lines()[0].text.starts_with(c.said)) << engine.log().lines()[0].text;
        } else {
            EXPECT_EQ(log_texts(), std::vector<std::string>{"Uygulama verileri başarıyla işlendi."});
        }
    }
}

// A list far beyond nine short values is no list of ours: refused whole, the record stays not ready.
TEST_F(AppDataManagerTest, AListOverItsBoundIsRefusedWhole) {
    // Downloaded with a 10 MB description: the download ends, nothing is taken.
    ListFile huge;
    huge.bannerText = std::string(10 << 20, 'x');
    server.answer("/huge.txt", 200, "text/plain", huge.text());
    // The same address stands three times, so a refusal that moved on to the next address would
    // show as a second hit.
    AppDataManager& r = record({"/huge.txt", "/huge.txt", "/huge.txt"});
    ASSERT_TRUE(run_until(engine, [&] { return logged("TXT içeriği çok büyük"); }));
    // A few more frames give a wrongly started second download time to show itself.
    run_frames(engine, 5);
    EXPECT_FALSE(r.isDataReady);
    EXPECT_EQ(r.bannerDescription, "");
    EXPECT_EQ(server.hits("/huge.txt"), 1);

    // At the bound, and a byte over it (lines after the tenth count too).
    ListFile list;
    const size_t bound = AppDataManager::kMaxListBytes;
    list.more = {"4", ""};
    list.more.back() = std::string(bound - list.text().size(), '#');
    ASSERT_EQ(list.text().size(), bound);
    AppDataManager& at = engine.create_object("at").add_component<AppDataManager>();
    at.ParseAppData(list.text());
    EXPECT_TRUE(at.isDataReady);
    EXPECT_EQ(at.videoCounterLimit, 4);

    // One more byte makes 16385, and nothing of the list is taken, although its first ten lines
    // are as good as before.
    list.more.back() += "#";
    AppDataManager& over = engine.create_object("over").add_component<AppDataManager>();
    engine.log().clear();
    over.ParseAppData(list.text());
    EXPECT_FALSE(over.isDataReady);
    EXPECT_EQ(over.bannerDescription, "");
    EXPECT_EQ(log_texts(), std::vector<std::string>{"TXT içeriği çok büyük (16385 bayt, en çok 16384)."});
}

TEST_F(AppDataManagerTest, TriesTheAddressesInOrderUntilOneAnswers) {
    ListFile list;
    server.answer("/primary.txt", 503, "text/plain", "busy");
    server.answer("/fallback.txt", 200, "text/plain", list.text());
    AppDataManager& r = record({"/primary.txt", "/fallback.txt", "/primary.txt"});
    // Waking only starts the download. The record can become ready only in the frames that follow.
    EXPECT_FALSE(r.isDataReady);
    ASSERT_TRUE(run_until(engine, [&] { return r.isDataReady; }));
    // The extra frames would let a needless third request reach the server before the hits are
    // counted.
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
        // This server is gone at the closing brace, which leaves a well-formed address where
        // nothing answers.
        TestHttpServer gone;
        refused = gone.url("/apps.txt");
    }
    // Three different failures: an error status, a refused connection and an ftp address. Each
    // logs its own line, in order, before the final one.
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

// The search for an address ends at the first successful answer, even when its content turns out
// to be unusable. A list that is too short therefore does not fall back to the next address.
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
    // Made as a child on purpose, so that the test can see the record detach itself from its
    // parent.
    SceneObject& o = engine.create_object("AppDataManager", &holder);
    auto& first = o.add_component<AppDataManager>();
    EXPECT_EQ(AppDataManager::Instance(), &first);
    EXPECT_EQ(o.parent(), nullptr);  // a root object, so it can outlive its scene

    SceneObject& dup = engine.create_object("AppDataManager");
    dup.add_component<AppDataManager>();
    // The newcomer goes and the first stays, so references to the first record remain good.
    EXPECT_TRUE(dup.destroying());
    EXPECT_EQ(AppDataManager::Instance(), &first);

    ASSERT_TRUE(engine.scenes().load_now("Other"));
    // Objects marked for destruction go while frames run, so the duplicate is counted out only
    // after these.
    run_frames(engine, 2);
    ASSERT_EQ(engine.find_all<AppDataManager>(true).size(), 1u);
    EXPECT_EQ(AppDataManager::Instance(), &first);
    EXPECT_EQ(engine.find_object("Holder"), nullptr);  // its old parent went with the scene
}

TEST_F(AppDataManagerTest, ANewRunStartsWithoutARecord) {
    record({"", "", ""});
    ASSERT_NE(AppDataManager::Instance(), nullptr);
    {
        // The first engine and its record are still alive here, so it is the start of a new engine
        // that empties the instance. Were the old record still found, the new one would count as a
        // duplicate and be destroyed.
        Engine next;
        EXPECT_EQ(AppDataManager::Instance(), nullptr);
        auto& again = next.create_object("AppDataManager").add_component<AppDataManager>();
        EXPECT_FALSE(again.object().destroying());
        EXPECT_EQ(AppDataManager::Instance(), &again);
    }
}

}  // namespace
}  // namespace citybus::testing
