/*
 * Tests the banner panel on its own: when it appears, how its icon is fetched and what its store
 * button does. A test first makes a record, then start() builds a panel, wakes it and runs frames
 * until no routine is left, after which the result can be read. Panel and record meet only through
 * the single AppDataManager instance, so a test that needs another list must remove the old record
 * first. The pointers in the fixture belong to the panel built last.
 */
#include "promotion/txt_app_ui.h"

#include "platform/render/texture.h"
#include "promotion_fixture.h"

namespace citybus::testing {
namespace {

// Counts clicks that reach it, to show the store button's old handlers are gone.
class ClickCounter : public Behaviour<ClickCounter> {
public:
    int clicks = 0;
    // The button binds its handler by this name, so it has to match the one given to bind.
    static void describe(Describe<ClickCounter>& d) { d.op("count", &ClickCounter::count); }
    void count() { ++clicks; }
};

class TxtAppUITest : public PromotionTest {
protected:
    TxtAppUITest() { engine.create_object("EventSystem").add_component<EventSystem>(); }
    // A fresh banner panel, not started yet; its store button already has a handler of its own.
    TxtAppUI& banner() {
        // Icon, text and button are children of the container, so switching it off hides all three
        // together.
        SceneObject& container = engine.create_object("Banner");
        icon = &engine.create_object("Icon", &container).add_component<RawImage>();
        text = &engine.create_object("Text", &container).add_component<Text>();
        button = &engine.create_object("Store", &container).add_component<Button>();
        old_handler = &engine.create_object("Old").add_component<ClickCounter>();
        button->bind(*old_handler, "count");
        SceneObject& o = engine.create_object("BannerUI");
        // Kept inactive until the references are filled in, so that the panel does not wake with
        // empty ones.
        o.set_active(false);
        ui = &o.add_component<TxtAppUI>();
        ui->uiContainer = container;
        ui->appIcon = *icon;
        ui->descriptionText = *text;
        ui->openLinkButton = *button;
        return *ui;
    }
    // Starts a fresh panel and lets its routines run to their end.
    void start() {
        banner();
        ui->object().set_active(true);
        run_frames(engine, 1);  // Start runs on the first frame and starts the routines
        // This counts the routines of the whole engine, not just the panel's. A record's download
        // still under way would be waited for as well.
        run_until(
            engine, [&] { return engine.routine_count() == 0; }, 10);
        run_frames(engine, 2);
    }
    // A ready record from `list`, the only one.
    void only_record(const ListFile& list) {
        // With the old record still there, the new one would be taken for a duplicate and
        // destroyed. The frame that follows lets the destruction finish.
        if (AppDataManager* old = AppDataManager::Instance()) engine.destroy(old->object());
        run_frames(engine, 1);
        ready_record(list);
    }
    bool shown() const { return ui->uiContainer->active_in_hierarchy(); }

    RawImage* icon = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    ClickCounter* old_handler = nullptr;
    TxtAppUI* ui = nullptr;
};

TEST_F(TxtAppUITest, ShowsTheBannerOnceItsIconHasLoadedByEitherPath) {
    struct Case {
        const char* name;
        std::string content_type;
        std::string body;
        const char*
            texture_from;  // "icon#": raw bytes decoded into a new texture; "web#": a texture download
        int width;
    };
    // The type that the server reports picks the path. Only lower-case image/webp, with or without
    // parameters, is decoded from raw bytes; a missing type or an upper-case one goes to the
    // texture download. Each picture has its own width, so a texture left over from another case
    // cannot pass for the right one.
    std::vector<Case> cases = {
        {"webp", "image/webp", make_webp(6, 6, {0, 255, 0, 255}), "icon#", 6},
        {"webp-with-parameters", "image/webp; q=1", make_webp(5, 5, {0, 255, 0, 255}), "icon#", 5},
        {"png", "image/png", make_png(4, 4, {255, 0, 0, 255}), "web#", 4},
        {"no-type", "", make_png(3, 3, {255, 0, 0, 255}), "web#", 3},
        {"upper-case-type-is-another-type", "IMAGE/WEBP", make_webp(7, 7, {0, 0, 255, 255}), "web#", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own path, so the hits counted below are its own too.
        const std::string path = std::string("/") + c.name;
        ListFile list;
        list.bannerIcon = server.url(path);
        server.answer(path, 200, c.content_type, c.body);
        only_record(list);
        start();
        ASSERT_TRUE(shown());
        EXPECT_EQ(text->text, "Truck Simulator - Download On Google Play");
        EXPECT_TRUE(icon->texture.starts_with(c.texture_from)) << icon->texture;
        std::shared_ptr<Texture> t = textures().find(icon->texture);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), c.width);
        // One request asks for the type alone and one fetches the picture, on both paths.
        EXPECT_EQ(server.hits(path, "HEAD"), 1);
        EXPECT_EQ(server.hits(path, "GET"), 1);
    }
}

TEST_F(TxtAppUITest, AnyIconFailureLeavesTheBannerHiddenAndSaysNothing) {
    server.answer("/missing.png", 404, "text/html", "<h1>404</h1>");
    server.answer("/noise.webp", 200, "image/webp", "RIFF\x10\0\0\0WEBPnoise");
    server.answer("/noise.png", 200, "image/png", "not a picture at all");
    // Covers an empty address, blanks, an error status, two bodies that are no picture, one for
    // each way of loading, and an ftp address.
    for (std::string url :
         {std::string(""), std::string("  \t "), server.url("/missing.png"), server.url("/noise.webp"),
          server.url("/noise.png"), std::string("ftp://icons.example/a.png")}) {
        SCOPED_TRACE(url);
        ListFile list;
        list.bannerIcon = url;
        only_record(list);
        // Taken after the record is made, because that writes log lines itself. From here on the
        // panel must not add any.
        uint64_t lines = engine.log().written();
        start();
        EXPECT_FALSE(shown());
        EXPECT_EQ(engine.log().written(), lines);
    }
    EXPECT_EQ(server.hits("/noise.webp", "GET"), 1);  // the raw download and its decode were tried
}

// The banner's flag is checked before anything is requested or written, so the icon's server sees
// no request and the text stays empty.
TEST_F(TxtAppUITest, AnUnwantedBannerLoadsNothing) {
    ListFile list;
    list.bannerVisible = "0";
    list.bannerIcon = server.url("/icon.png");
    server.answer("/icon.png", 200, "image/png", make_png(2, 2, {1, 1, 1, 255}));
    ready_record(list);
    start();
    EXPECT_FALSE(shown());
    EXPECT_EQ(server.hits("/icon.png"), 0);
    EXPECT_EQ(text->text, "");
}

TEST_F(TxtAppUITest, WaitsForTheRecordWithoutATimeLimit) {
    ListFile list;
    list.bannerIcon = server.url("/icon.png");
    server.answer("/icon.png", 200, "image/png", make_png(2, 2, {1, 1, 1, 255}));
    // With three empty addresses the download fails, so the record stays not ready until the test
    // parses a list into it by hand.
    AppDataManager& r = record({"", "", ""});
    banner().object().set_active(true);
    run_frames(engine, 1);
    EXPECT_FALSE(shown());  // hidden at its start
    // 1200 frames of a sixtieth of a second, 20 seconds of game time, in which a panel with a time
    // limit could have given up.
    for (int i = 0; i < 20 * 60; ++i) engine.frame(1.0 / 60);
    EXPECT_FALSE(shown());
    // The panel that has been waiting all along picks the record up now, without a restart.
    r.ParseAppData(list.text());
    ASSERT_TRUE(run_until(engine, [&] { return shown(); }));
}

TEST_F(TxtAppUITest, TheStoreButtonOpensThePageAndHidesTheBanner) {
    ListFile list;
    list.bannerIcon = server.url("/icon.png");
    server.answer("/icon.png", 200, "image/png", make_png(2, 2, {1, 1, 1, 255}));
    ready_record(list);
    start();
    ASSERT_TRUE(shown());
    // Exactly one handler: the panel replaced the one bound in the fixture and did not add its own
    // beside it.
    ASSERT_EQ(button->onClick.size(), 1u);
    EXPECT_TRUE(button->click());
    EXPECT_EQ(opened, std::vector<std::string>{"https://play.example/store?id=truck"});
    EXPECT_FALSE(shown());
    // The old handler was not reached by the click either.
    EXPECT_EQ(old_handler->clicks, 0);
}

}  // namespace
}  // namespace citybus::testing
