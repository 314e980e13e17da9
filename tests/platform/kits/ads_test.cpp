/*
 * Drives the advert kit against its simulated network, with the outcome set through fields such as
 * fill, loadFrames and expirySeconds. Time passes only when a test runs frames, so a test can stop
 * just before or just after a load answers or an advert ends. A loaded advert or banner reports
 * through its AdEvents, which Heard turns into a list of strings, so one comparison checks both
 * which events came and their order. The cases cover interstitial, rewarded and banner adverts,
 * and the network's life across scene loads.
 */
#include "platform/kits/ads/ads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/kits/ads/ad_banner.h"
#include "platform/kits/ads/ad_network.h"
#include "platform/kits/ads/ad_panel.h"
#include "platform/kits/ads/ads_service.h"
#include "platform/scene_manager.h"
#include "platform/ui/ui.h"

namespace citybus {
namespace {

using namespace ads;

const std::string kUnit = "ca-app-pub-1234567890123456/1234567890";

// Everything an advert told the game, in order.
struct Heard {
    std::vector<std::string> events;
    // The callbacks keep a pointer to this Heard, so it has to be alive for any event the advert
    // still raises.
    void listen(AdEvents& e) {
        e.loaded = [this] { events.push_back("loaded"); };
        e.failed = [this](const AdError& err) { events.push_back("failed " + err.message); };
        e.paid = [this](const AdValue& v) { events.push_back("paid " + std::to_string(v.micros)); };
        e.impression = [this] { events.push_back("impression"); };
        e.clicked = [this] { events.push_back("clicked"); };
        e.opened = [this] { events.push_back("opened"); };
        e.closed = [this] { events.push_back("closed"); };
    }
};

class AdsKit : public ::testing::Test {
public:
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    // Rounds to the nearest frame, so a product that lands just under a whole number loses none:
    // 1.9 seconds are 114 frames.
    void seconds(float s) { frames(static_cast<int>(std::lround(s * 60))); }
    AdNetwork& network() { return AdsService::get().network(); }

    template <class Ad>
    std::shared_ptr<Ad> load_one() {
        // The callback writes to this local by reference, so the load has to be answered before
        // the function returns. That is why the frames run here. The result stays null when the
        // load ends in an error.
        std::shared_ptr<Ad> got;
        Ad::load(kUnit, AdRequest{}, [&](std::shared_ptr<Ad> ad, const AdError*) { got = ad; });
        frames(network().loadFrames);
        return got;
    }

    Engine engine;
};

TEST_F(AdsKit, LoadsAnswerAfterTheNetworksFramesWithAnAdvertOrTheError) {
    struct Case {
        std::string fill;
        std::string unit;
        std::optional<AdErrorCode> error;
    };
    // The last two cases have a network that would fill the request, so their error can only come
    // from the unit id. A timeout has no code of its own here and arrives as Internal.
    const Case cases[] = {
        {"fill", kUnit, std::nullopt},
        {"no fill", kUnit, AdErrorCode::NoFill},
        {"network error", kUnit, AdErrorCode::NetworkError},
        {"timeout", kUnit, AdErrorCode::Internal},
        {"fill", "ca-app-pub-123/456", AdErrorCode::InvalidRequest},
        {"fill", "", AdErrorCode::InvalidRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill + " " + c.unit);
        network().fill = c.fill;
        // Four frames put the answer in the fourth: three pass in silence and one more brings it.
        network().loadFrames = 4;
        int answers = 0;
        std::shared_ptr<InterstitialAd> got;
        std::optional<AdErrorCode> error;
        InterstitialAd::load(c.unit, AdRequest{}, [&](std::shared_ptr<InterstitialAd> ad, const AdError* e) {
            ++answers;
            got = ad;
            // The error is a null pointer on success, which leaves the optional empty, and that is
            // what the first case expects.
            if (e) error = e->code;
        });
        frames(3);
        EXPECT_EQ(answers, 0) << "answered before its time";
        frames(1);
        ASSERT_EQ(answers, 1);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(got != nullptr, !c.error.has_value());
        if (got) {
            EXPECT_TRUE(got->can_show());
            EXPECT_FALSE(got->creative().title.empty());
        }
        // More frames after the answer show that the callback is not called a second time.
        frames(10);
        EXPECT_EQ(answers, 1);
    }
    EXPECT_TRUE(engine.log().contains("Ads: SDK initialised, non-personalised adverts"));
}

TEST_F(AdsKit, InterstitialShowsItsPanelForItsLengthThenClosesByItself) {
    network().interstitialSeconds = 2;
    auto ad = load_one<InterstitialAd>();
    ASSERT_TRUE(ad);
    Heard heard;
    heard.listen(ad->events);
    ad->show();
    // No frame has run since show(), so all three events are raised inside that call. 12000 micros
    // are 0.012 of a currency unit.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"opened", "impression", "paid 12000"}));
    EXPECT_TRUE(ad->on_screen());
    EXPECT_FALSE(ad->can_show());
    AdPanel* panel = engine.find<AdPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->format, "interstitial");
    EXPECT_EQ(panel->title, ad->creative().title);
    EXPECT_EQ(panel->get_component<Canvas>()->sortOrder, 1000);

    // It plays in real time: a stopped game does not hold it.
    engine.time().time_scale = 0;
    // 114 of the advert's 120 frames leave it on screen; the 12 that follow carry it past the end.
    seconds(1.9f);
    EXPECT_EQ(heard.events.size(), 3u);
    EXPECT_NE(engine.find<AdPanel>(), nullptr);
    seconds(0.2f);
    EXPECT_EQ(heard.events.back(), "closed");
    EXPECT_EQ(engine.find<AdPanel>(), nullptr);
    EXPECT_FALSE(ad->on_screen());

    // Shown once: a second show fails.
    ad->show();
    // The refusal arrives as a failed event, and the impression count below stays at 1.
    EXPECT_EQ(heard.events.back(), "failed the advert was already shown");
    EXPECT_EQ(network().impressions, 1);
}

TEST_F(AdsKit, RewardedPaysOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        std::function<void(AdsKit&)> act;
        bool rewarded;
    };
    // The reward hangs on reaching the end, not on how the advert closes: 10.1 seconds outlast its
    // length and finish() jumps to the end, while both early closes pay nothing.
    const Case cases[] = {
        {"plays out", [](AdsKit& t) { t.seconds(10.1f); }, true},
        {"the panel's close button",
         [](AdsKit& t) {
             t.seconds(3);
             SceneObject* close = t.engine.find<AdPanel>()->object().find("Close");
             ASSERT_NE(close, nullptr);
             // Goes through the button's own onClick target, so the wiring of the panel is tested
             // along with the closing.
             close->get_component<Button>()->onClick.front().target->call("close");
         },
         false},
        {"closed by the player at once", [](AdsKit&) { AdsService::get().close_showing(); }, false},
        {"skipped to the end", [](AdsKit& t) { t.engine.find<AdPanel>()->finish(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ad = load_one<RewardedAd>();
        ASSERT_TRUE(ad);
        Heard heard;
        heard.listen(ad->events);
        std::vector<std::string> order;
        int paid_rewards = 0;
        ad->show([&](const Reward& r) {
            ++paid_rewards;
            EXPECT_EQ(r.amount, 10);
            EXPECT_EQ(r.type, "coins");
            // The reward goes into the same list as the advert's events, which makes its place
            // before "closed" visible.
            heard.events.push_back("reward");
        });
        c.act(*this);
        EXPECT_EQ(paid_rewards, c.rewarded ? 1 : 0);
        ASSERT_GE(heard.events.size(), 2u);
        EXPECT_EQ(heard.events.back(), "closed");
        if (c.rewarded) {
            EXPECT_EQ(heard.events[heard.events.size() - 2], "reward") << "the reward comes first";
        }
        // The panel is looked for only after two frames, since its removal need not be complete
        // when "closed" is raised.
        frames(2);
        EXPECT_EQ(engine.find<AdPanel>(), nullptr);
        // Longer than the advert itself: a timer left running after an early close would pay out
        // within this time, and one after a full play could pay twice.
        seconds(11);
        EXPECT_EQ(paid_rewards, c.rewarded ? 1 : 0);
    }
}

TEST_F(AdsKit, AdvertsThatMayNotShowFailToShow) {
    struct Case {
        const char* name;
        std::function<void(AdsKit&, InterstitialAd&)> spoil;
        const char* why;
    };
    // Each case spoils a loaded advert in a different way before show(). In the second, 2.1
    // seconds pass the expiry of 2 that the loop sets.
    const Case cases[] = {
        {"destroyed", [](AdsKit&, InterstitialAd& ad) { ad.destroy(); }, "failed the advert was destroyed"},
        {"expired", [](AdsKit& t, InterstitialAd&) { t.seconds(2.1f); }, "failed the advert has expired"},
        {"another on screen",
         [](AdsKit& t, InterstitialAd&) {
             auto other = t.load_one<InterstitialAd>();
             // other goes out of scope right after this, yet its advert must still block the next
             // one, so a showing advert does not depend on the caller's pointer.
             other->show();
         },
         "failed another advert is on screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away any advert an earlier case left on screen, which would otherwise be the
        // reason for the refusal.
        AdsService::get().close_showing();
        network().expirySeconds = 2;
        auto ad = load_one<InterstitialAd>();
        ASSERT_TRUE(ad);
        Heard heard;
        heard.listen(ad->events);
        c.spoil(*this, *ad);
        EXPECT_FALSE(ad->can_show());
        ad->show();
        // The whole list is compared, so a refused advert may not report opened, impression or
        // paid as well.
        EXPECT_EQ(heard.events, (std::vector<std::string>{c.why}));
        EXPECT_FALSE(ad->on_screen());
    }
}

TEST_F(AdsKit, ADestroyedAdvertOnScreenPlaysToItsEnd) {
    network().interstitialSeconds = 1;
    auto ad = load_one<InterstitialAd>();
    Heard heard;
    heard.listen(ad->events);
    ad->show();
    // Destroying spoils an advert that is waiting, but one already showing runs on and still
    // reports its close.
    ad->destroy();
    EXPECT_TRUE(ad->on_screen());
    seconds(1.1f);
    EXPECT_EQ(heard.events.back(), "closed");
}

TEST_F(AdsKit, BannerShowsOnceLoadedAndGoesWhenDestroyed) {
    auto view = std::make_unique<BannerView>(kUnit, AdSize::banner(), AdPosition::Top);
    Heard heard;
    heard.listen(view->events());
    view->load(AdRequest{});
    // show() before the advert has arrived is remembered: nothing is visible yet, and the banner
    // appears by itself once the load is answered.
    view->show();
    EXPECT_FALSE(view->visible());
    EXPECT_EQ(AdsService::get().banners_on_screen(), 0u);
    frames(network().loadFrames);
    // Unlike an interstitial, a banner reports no "opened" when it appears; that comes with a
    // click.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"loaded", "impression", "paid 800"}));
    EXPECT_TRUE(view->visible());
    ASSERT_EQ(AdsService::get().banners_on_screen(), 1u);
    AdBanner* strip = engine.find<AdBanner>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->unitId, kUnit);
    // Anchored at the top of the screen.
    EXPECT_NEAR(strip->get_component<RectTransform>()->rect().y, 0, 1e-3);

    heard.events.clear();
    strip->click();
    // The click reports the opening and the closing in one go, with no frame in between.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"clicked", "opened", "closed"}));
    heard.events.clear();
    view->hide();
    EXPECT_EQ(AdsService::get().banners_on_screen(), 0u);
    view->show();
    EXPECT_EQ(AdsService::get().banners_on_screen(), 1u);
    EXPECT_TRUE(heard.events.empty()) << "one impression per advert";

    // A load still on its way when the view goes is dropped.
    view->load(AdRequest{});
    // The view goes while its second load is pending. Running loadFrames further on passes the
    // moment of the answer, which must reach neither heard nor the screen.
    view.reset();
    frames(2);
    EXPECT_EQ(engine.find<AdBanner>(), nullptr);
    frames(network().loadFrames);
    EXPECT_TRUE(heard.events.empty());
    EXPECT_EQ(AdsService::get().banners_on_screen(), 0u);
}

TEST_F(AdsKit, BannerThatFindsNoAdvertStaysOff) {
    network().fill = "no fill";
    BannerView view(kUnit, AdSize::banner(), AdPosition::Top);
    Heard heard;
    heard.listen(view.events());
    view.load(AdRequest{});
    view.show();
    frames(network().loadFrames);
    // The earlier show() request stays without effect: the failure is the one event, with no
    // impression or payment after it.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"failed no fill"}));
    EXPECT_FALSE(view.visible());
    EXPECT_EQ(AdsService::get().banners_on_screen(), 0u);
}

TEST_F(AdsKit, TheNetworkOutlivesSceneLoads) {
    engine.scenes().register_scene("A", [] { return BuildSteps(); });
    network().fill = "no fill";
    engine.scenes().load_now("A");
    frames(1);
    // A network built anew by the scene load would not keep this setting, and a second one would
    // show in the count below.
    EXPECT_EQ(network().fill, "no fill");
    EXPECT_EQ(engine.find_all<AdNetwork>(true).size(), 1u);
}

}  // namespace
}  // namespace citybus
