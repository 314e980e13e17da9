/*
 * Tests the garage's social rewards, link buttons, prompts and review request in a small scene
 * holding just the three components and their objects. Each start() loads that scene afresh, so
 * components and objects are new while the numbers in the engine's save store carry on; the tests
 * read progress from both. Buttons are pressed by calling the components' operations, many of them
 * by name. Opened pages are caught by a launcher set in the test, and review answers arrive only
 * as frames run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/browser/url_opener.h"
#include "platform/kits/review/review_service.h"
#include "platform/kits/review/review_store.h"
#include "platform/scene_manager.h"
#include "promotion/moregamespref.h"
#include "promotion/r_manager.h"
#include "promotion/yanpanelparaver.h"

namespace citybus {
namespace {

// One social service: the save key that counts its taps, the operation that its button calls, and
// the two badges as pointers to members, so that one loop can build and check all four services.
// The strings must match the component's own spelling exactly, as both are looked up by name.
struct ServiceCase {
    const char* key;
    const char* op;
    Ref<SceneObject> yanpanelparaver::*para;
    Ref<SceneObject> yanpanelparaver::*okey;
};
const ServiceCase kServices[] = {
    {"instapara", "intaparasay", &yanpanelparaver::instagrampara, &yanpanelparaver::instagramokey},
    {"youtubepara", "youtubeparasay", &yanpanelparaver::youtubepara, &yanpanelparaver::youtubeokey},
    {"tiktokpara", "tiktokparasay", &yanpanelparaver::tiktokpara, &yanpanelparaver::tiktokokey},
    {"telegrampara", "telegramparasay", &yanpanelparaver::telegrampara, &yanpanelparaver::telegramokey},
};

// The garage's promotion, smallest form: the three components, their prompts and badges.
BuildSteps build_garage(bool rate_prompt_on) {
    Engine& e = engine();
    SceneObject& m = e.create_object("Promotion");
    auto& prompts = m.add_component<moregamespref>();
    prompts.moneykeyname = "money";
    prompts.developerURL = "https://store.example.com/developer/citybus";
    auto& social = m.add_component<yanpanelparaver>();
    social.instagram = "https://instagram.example.com/citybus";
    social.youtube = "https://youtube.example.com/citybus";
    social.tiktok = "https://tiktok.example.com/citybus";
    social.telegram = "https://telegram.example.com/citybus";
    social.website = "https://citybus.example.com";
    social.moregamecode = prompts;
    auto& review = m.add_component<RManager>();
    prompts.moregameimage = e.create_object("MoreGames");
    SceneObject& rate = e.create_object("RateUs");
    // The state the prompt has before any component's Start. Once the game is rated, this is what
    // stays visible.
    rate.set_active(rate_prompt_on);
    prompts.rateusimage = rate;
    review.ratebtn = e.create_object("Rate", &rate);
    review.error = e.create_object("Error", &rate);
    review.error->set_active(false);
    for (const ServiceCase& s : kServices) {
        // The wrong way round, for the start to set right.
        (social.*s.para) = e.create_object(std::string(s.key) + "-available");
        (social.*s.para)->set_active(false);
        (social.*s.okey) = e.create_object(std::string(s.key) + "-collected");
    }
    // Nothing is yielded here, and this statement alone makes the function a coroutine, as its
    // return type needs.
    co_return;
}

class Promotion : public ::testing::Test {
public:
    Promotion() {
        // The flag is read each time the scene is built, so a test sets it before start(). It is
        // passed by value because the coroutine keeps its own copy.
        engine.scenes().register_scene("Garage", [this] { return build_garage(rate_prompt_on); });
    }
    // A launcher set by a test refers to that test's local list, so it must not outlive the test.
    ~Promotion() override { browser::set_launcher(nullptr); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    // One start of the scene: built, in play, past its components' Start.
    void start() {
        // A failed assertion here leaves only start(), not the test that called it, and the three
        // pointers would then still be those of the earlier scene.
        ASSERT_TRUE(engine.scenes().load_now("Garage"));
        frames(1);
        social = engine.find<yanpanelparaver>();
        prompts = engine.find<moregamespref>();
        review = engine.find<RManager>();
    }
    int save(const char* key) { return engine.save().get_int(key); }
    // Looks at the object's own switch and not at its parents'. The rate button therefore counts
    // as on even while the prompt around it is hidden. An empty or destroyed reference counts as
    // off.
    bool on(const Ref<SceneObject>& o) { return o && o->active_self(); }

    Engine engine;
    bool rate_prompt_on = false;
    yanpanelparaver* social = nullptr;
    moregamespref* prompts = nullptr;
    RManager* review = nullptr;
};

TEST_F(Promotion, SocialRewardPaysOnTheSecondTapOnlyAndStaysCollected) {
    for (const ServiceCase& s : kServices) {
        SCOPED_TRACE(s.key);
        // The store is kept from one service to the next, so the money is set back for each.
        engine.save().set_int("money", 1000);
        start();
        EXPECT_TRUE(on(social->*s.para));
        EXPECT_FALSE(on(social->*s.okey));
        // The first tap only counts, the second pays 5000 and the third pays nothing: 1000, 6000,
        // 6000. The count itself still rises to 3, so the reward belongs to the step to 2 and not
        // to any count from 2 up.
        const int expected_money[] = {1000, 6000, 6000};
        for (int tap = 1; tap <= 3; ++tap) {
            // Between the first and the second tap the player may leave the garage and come back.
            if (tap == 2) {
                // A fresh scene between the taps shows that the first one was counted in the save
                // store and not in the component.
                start();
                EXPECT_TRUE(on(social->*s.para)) << "one tap is not the reward yet";
                EXPECT_FALSE(on(social->*s.okey));
            }
            ASSERT_TRUE(social->call(s.op));
            EXPECT_EQ(save(s.key), tap);
            EXPECT_EQ(save("money"), expected_money[tap - 1]) << "tap " << tap;
            EXPECT_EQ(on(social->*s.para), tap < 2);
            EXPECT_EQ(on(social->*s.okey), tap >= 2);
        }
        start();
        EXPECT_FALSE(on(social->*s.para));
        EXPECT_TRUE(on(social->*s.okey)) << "the next start shows it collected";
    }
}

TEST_F(Promotion, EachLinkButtonOpensItsOwnPage) {
    std::vector<std::string> opened;
    browser::set_launcher([&](const std::vector<std::string>& argv) {
        opened.push_back(argv.back());
        return true;
    });
    start();
    const std::pair<const char*, const char*> links[] = {
        {"instalink", "https://instagram.example.com/citybus"},
        {"youtubelink", "https://youtube.example.com/citybus"},
        {"tiktoklink", "https://tiktok.example.com/citybus"},
        {"telegramlink", "https://telegram.example.com/citybus"},
        {"weblink", "https://citybus.example.com"},
    };
    for (auto [op, url] : links) {
        ASSERT_TRUE(social->call(op));
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), url) << op;
    }
    // One page for each of the five calls, so no button opens a second one.
    EXPECT_EQ(opened.size(), 5u);
    EXPECT_EQ(save("instapara"), 0) << "a link alone does not count towards the reward";
}

TEST_F(Promotion, MoreGamesEveryThirdStartRateUsEverySecond) {
    struct Start {
        int moregame, rateus;
        bool more_shown, rate_shown;
    };
    // The counters as saved after each start. moregame runs 1, 2, 0 and rateus 1, 0, and a prompt
    // shows on the start that brings its counter back to 0. On the sixth start both do, so both
    // prompts show together.
    const Start starts[] = {
        {1, 1, false, false}, {2, 0, false, true},  {0, 1, true, false},
        {1, 0, false, true},  {2, 1, false, false}, {0, 0, true, true},
    };
    int n = 0;
    for (const Start& s : starts) {
        SCOPED_TRACE("start " + std::to_string(++n));
        start();
        EXPECT_EQ(save("moregame"), s.moregame);
        EXPECT_EQ(save("rateus"), s.rateus);
        EXPECT_EQ(on(prompts->moregameimage), s.more_shown);
        EXPECT_EQ(on(prompts->rateusimage), s.rate_shown);
        // The scene's builder does not set this reference, so the component has to find the review
        // manager by itself.
        EXPECT_EQ(prompts->rmanager.get(), review);
    }
}

TEST_F(Promotion, OnceRatedTheRatePromptKeepsTheScenesState) {
    for (const char* op : {"rateokgir", "paraver"}) {
        for (bool given : {false, true}) {
            SCOPED_TRACE(std::string(op) + (given ? ", prompt built on" : ", prompt built off"));
            // Both numbers outlive the scene, so without this the second round would begin as
            // already rated.
            engine.save().set_int("rateok", 0);
            engine.save().set_int("rateus", 0);
            rate_prompt_on = given;
            start();
            ASSERT_TRUE(prompts->call(op));
            EXPECT_EQ(save("rateok"), 1);
            // An unrated game would show the prompt on every second start, so three in a row cover
            // both a turn to show it and a turn to leave it. In neither may the built state
            // change.
            for (int i = 0; i < 3; ++i) {
                start();
                EXPECT_EQ(on(prompts->rateusimage), given) << "start " << i + 1;
            }
        }
    }
}

TEST_F(Promotion, ParaverPaysEveryCallAndAsksForAReview) {
    engine.save().set_int("money", 100);
    start();
    review::ReviewService::get().store().dialogsLeft = 5;
    prompts->paraver();
    prompts->paraver();
    // Two calls add 5000 each to the 100. Unlike the social rewards, nothing here stops a repeat.
    EXPECT_EQ(save("money"), 10100);
    // The request and the dialog are answered over several frames, so the outcome cannot be read
    // straight after the calls.
    frames(30);
    EXPECT_TRUE(review::ReviewService::get().dialog_open());
    EXPECT_TRUE(on(review->ratebtn));
    EXPECT_FALSE(on(review->error));
    EXPECT_FALSE(engine.log().contains("error"));
}

TEST_F(Promotion, AFailingReviewHidesTheRateButtonAndShowsTheError) {
    struct Case {
        const char* name;
        int request_error, launch_error;
    };
    // The request fails in the first case. In the second it succeeds and the launch fails, which
    // tests the later step alone.
    const Case cases[] = {{"request", -1, 0}, {"launch", 0, -100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.log().clear();
        start();
        ReviewStore& store = review::ReviewService::get().store();
        // Both values are written in every case, so that the request error of the first does not
        // carry into the second.
        store.requestError = c.request_error;
        store.launchError = c.launch_error;
        review->btnbas();
        EXPECT_TRUE(on(review->ratebtn));
        // One wait for the answer to the request, one for the answer to the launch, and a frame to
        // spare. The button is still on before this because no failure is known yet.
        frames(2 * store.answerFrames + 1);
        EXPECT_FALSE(on(review->ratebtn));
        EXPECT_TRUE(on(review->error));
        EXPECT_EQ(engine.log().count("error"), 1u);
        EXPECT_FALSE(review->reviewInfo);
        EXPECT_FALSE(review::ReviewService::get().dialog_open());
    }
}

TEST_F(Promotion, DeveloperPageLinkRemovesThePromptAndRemembersIt) {
    std::vector<std::string> opened;
    browser::set_launcher([&](const std::vector<std::string>& argv) {
        opened.push_back(argv.back());
        return true;
    });
    start();
    // A reference of the test's own, taken while the prompt exists. It turns empty when the object
    // is destroyed, whatever the component does with its field.
    Ref<SceneObject> prompt = prompts->moregameimage;
    prompts->linkgir();
    // The destruction is completed as the frame runs.
    frames(1);
    EXPECT_FALSE(prompt) << "destroyed";
    EXPECT_EQ(save("moregameok"), 1);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example.com/developer/citybus"}));
}

}  // namespace
}  // namespace citybus
