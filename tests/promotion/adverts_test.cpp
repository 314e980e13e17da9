/*
 * Plays the adverts of a scene against the engine's ad network and checks when they show, what
 * they pay and what stays on screen. The fixture builds a template with the banner, interstitial
 * and rewarded slots plus the scene's ReklamControl, then runs one frame so that the slots exist
 * and the first interstitial load is under way. Tests call ReklamControl as the game would, step
 * frames of 1/60 second until the network answers, and read the effects from the SDK, the saved
 * money, the log and the objects' active flags. The last test does without the fixture and loads
 * scenes instead, to show which state lives on the advert object and which on the scene's control.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bus/fuelcanvas.h"
#include "platform/kits/ads/ad_network.h"
#include "platform/kits/ads/ads_service.h"
#include "platform/scene_manager.h"
#include "platform/ui/ui.h"
#include "promotion/ad_units.h"
#include "promotion/adssay.h"
#include "promotion/banner_view_controller.h"
#include "promotion/interstitial_ad_controller.h"
#include "promotion/reklam_control.h"
#include "promotion/reklamcek.h"
#include "promotion/reklamdenetle.h"
#include "promotion/rewarded_ad_controller.h"

namespace citybus {
namespace {

// Makes a child under parent and sets it on or off, so that each status or wait screen begins in a
// known state.
SceneObject& part(SceneObject& parent, const char* name, bool on) {
    SceneObject& o = Engine::current().create_object(name, &parent);
    o.set_active(on);
    return o;
}

// What a scene carries for the adverts: the advert object's template with its three slots, and the
// reklamcek and ReklamControl.
ReklamControl& build_adverts() {
    Engine& e = Engine::current();
    SceneObject& t = e.create_template("Reklam");
    t.add_component<reklamdenetle>();
    auto& banner = t.add_component<BannerViewController>();
    banner.AdLoadedStatus = part(t, "BannerLoaded", false);
    banner.adUnitId = adunits::banner;
    auto& interstitial = t.add_component<InterstitialAdController>();
    interstitial.waitscreen = part(t, "InterstitialWait", false);
    interstitial.adUnitId = adunits::interstitial;
    auto& rewarded = t.add_component<RewardedAdController>();
    rewarded.adUnitId = adunits::rewarded;
    // Left on here on purpose, along with the status below: the slot has to switch its wait screen
    // off itself when it starts, which SceneControlFindsTheSlotsOfTheAdvertObject checks.
    rewarded.waitscreen = part(t, "RewardedWait", true);
    rewarded.AdLoadedStatus = part(t, "RewardedLoaded", true);
    rewarded.rewardkey = "money";
    rewarded.value = 1000;
    SceneObject& holder = e.create_object("ReklamControl");
    // The holder stays off until both components are on it and reklamtemplate is set, so that
    // whatever activation runs finds them complete.
    holder.set_active(false);
    holder.add_component<reklamcek>().reklamtemplate = t;
    auto& control = holder.add_component<ReklamControl>();
    holder.set_active(true);
    return control;
}

class Adverts : public ::testing::Test {
public:
    Adverts() {
        // build_adverts works on Engine::current(), so the engine member has to exist by now; it
        // does, as members are constructed before this body runs.
        control = &build_adverts();
        frames(1);  // the slots start: the interstitial asks for its first advert
        // These find the live copies made from the template, not the template's own components.
        banner = engine.find<BannerViewController>();
        interstitial = engine.find<InterstitialAdController>();
        rewarded = engine.find<RewardedAdController>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    // Rounds to whole frames, so that float error cannot drop one: 19.9 seconds is 1194 frames and
    // 0.1 second is 6.
    void seconds(float s) { frames(static_cast<int>(std::lround(s * 60))); }
    ads::AdsService& sdk() { return ads::AdsService::get(); }
    AdNetwork& network() { return sdk().network(); }
    size_t log_count(const std::string& text) {
        return engine.log().count(text);
    }
    int money() { return engine.save().get_int("money"); }

    Engine engine;
    ReklamControl* control = nullptr;
    BannerViewController* banner = nullptr;
    InterstitialAdController* interstitial = nullptr;
    RewardedAdController* rewarded = nullptr;
};

TEST_F(Adverts, SceneControlFindsTheSlotsOfTheAdvertObject) {
    ASSERT_TRUE(banner && interstitial && rewarded);
    EXPECT_EQ(control->bannercode.get(), banner);
    EXPECT_EQ(control->geciscode.get(), interstitial);
    EXPECT_EQ(control->videocode.get(), rewarded);
    EXPECT_FALSE(interstitial->object().is_template());
    EXPECT_FALSE(rewarded->waitscreen->active_self()) << "the rewarded slot starts with its wait screen off";
}

TEST_F(Adverts, InterstitialsAreThirtySecondsApart) {
    // The first load was asked for in the fixture's frame and is answered after loadFrames more.
    frames(network().loadFrames);
    ASSERT_TRUE(interstitial->interstitialAd);
    control->gecisac();
    EXPECT_EQ(network().impressions, 1);
    EXPECT_FLOAT_EQ(control->gecissure, 30);
    EXPECT_FALSE(interstitial->waitscreen->active_self());

    // The gate counts fixed steps only: a stopped game keeps it closed.
    engine.time().time_scale = 0;
    // 600 frames would be 10 seconds of play, yet with time_scale at 0 the countdown stays at 30.
    frames(600);
    EXPECT_FLOAT_EQ(control->gecissure, 30);
    engine.time().time_scale = 1;

    seconds(10);
    ASSERT_TRUE(interstitial->interstitialAd) << "the next one was loaded a second after the show";
    // A call while the gate is closed only logs. It does not start the 30 seconds again, so the
    // countdown reads 20 afterwards.
    control->gecisac();
    EXPECT_EQ(log_count("süre bekleniyor"), 1u);
    EXPECT_EQ(network().impressions, 1);
    EXPECT_NEAR(control->gecissure, 20, 0.02f);

    // 10 and 19.9 seconds leave about 0.1 on the countdown. The next 0.2 would carry it below
    // zero, and it has to stop at 0 instead.
    seconds(19.9f);
    EXPECT_GT(control->gecissure, 0);
    seconds(0.2f);
    EXPECT_EQ(control->gecissure, 0) << "stored as exactly 0";
    control->gecisac();
    EXPECT_EQ(network().impressions, 2);
    // Still one line in the log: the second show went through an open gate and added none.
    EXPECT_EQ(log_count("süre bekleniyor"), 1u);
}

TEST_F(Adverts, GecisacBeforeAnyInterstitialLoadedShowsNothingAndStillClosesTheGate) {
    ASSERT_FALSE(interstitial->interstitialAd) << "the first load is still on its way";
    // The gate closes on the call itself and not on a show, so a request that came too early also
    // costs the player's scene the full 30 seconds.
    control->gecisac();
    EXPECT_TRUE(engine.log().contains("Interstitial ad is not ready yet"));
    EXPECT_TRUE(interstitial->waitscreen->active_self());
    EXPECT_FLOAT_EQ(control->gecissure, 30);
    frames(network().loadFrames + 2);
    EXPECT_TRUE(interstitial->interstitialAd) << "the load it started has answered";
    EXPECT_EQ(sdk().showing(), nullptr) << "a load never shows by itself";
    EXPECT_EQ(network().impressions, 0);
    EXPECT_TRUE(interstitial->waitscreen->active_self()) << "the slot leaves its wait screen on";
    // The advert is loaded by now, but the gate that the first call closed still holds it back, so
    // there are no impressions.
    control->gecisac();
    EXPECT_EQ(network().impressions, 0);
    EXPECT_TRUE(engine.log().contains("süre bekleniyor"));
}

TEST_F(Adverts, EarnedRewardGrantsWhatTheRequestAskedFor) {
    SceneObject& bar = engine.create_object("FuelBar");
    Image& level = bar.add_component<Image>();
    auto* fuel = &engine.create_object("fuellowcanvas").add_component<fuelcanvas>();
    // The image stands for the fuel level and the object for the empty-tank panel. The slot is
    // given neither and has to find the fuelcanvas in the scene.
    fuel->fuelvalue = level;
    fuel->fuellowcanvas = fuel->object();
    struct Case {
        const char* name;
        std::function<void(ReklamControl&)> ask;
        int money_gain;
        float fuel_level;
        const char* log;
    };
    // The order of the rows matters, because skipad stays as it was last set: the second row
    // relies on the first having turned it on, and the fourth on the third having turned it off.
    // With skipad on, the advert still loads and plays to its end, but neither money nor fuel is
    // granted.
    const Case cases[] = {
        {"videoac with skipad", [](ReklamControl& c) { c.skipadtrue(), c.videoac(); }, 0, 0.2f, "skip"},
        {"fuelvideoac with skipad", [](ReklamControl& c) { c.fuelvideoac(); }, 0, 0.2f, "skip"},
        {"fuelvideoac", [](ReklamControl& c) { c.skipadfalse(), c.fuelvideoac(); }, 0, 0.7f, nullptr},
        {"videoac", [](ReklamControl& c) { c.videoac(); }, 1000, 0.2f,
         "Rewarded ad granted a reward: 10 coins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.log().clear();
        // Money, panel and level are put back for each row, as an earlier row may have changed
        // them.
        engine.save().set_int("money", 5000);
        fuel->object().set_active(true);
        level.fillAmount = 0.2f;
        c.ask(*control);
        EXPECT_TRUE(rewarded->waitscreen->active_self());
        frames(network().loadFrames);
        ASSERT_NE(sdk().showing(), nullptr) << "a loaded rewarded advert shows at once";
        EXPECT_EQ(sdk().showing()->format(), ads::AdFormat::Rewarded);
        // Runs just past the advert's full length, so that it ends by itself and the reward counts
        // as earned.
        seconds(network().rewardedSeconds + 0.1f);
        EXPECT_EQ(sdk().showing(), nullptr);
        // The amount is the slot's value of 1000, not the 10 coins that the network reports in the
        // log: 5000 becomes 6000.
        EXPECT_EQ(money(), 5000 + c.money_gain);
        EXPECT_FLOAT_EQ(level.fillAmount, c.fuel_level);
        // Comparing floats with == holds here, since both sides come from the same literal 0.2f.
        EXPECT_EQ(fuel->object().active_self(), c.fuel_level == 0.2f)
            << "a top-up closes the empty-tank panel";
        if (c.log) {
            EXPECT_EQ(log_count(c.log), 1u);
        }
        EXPECT_FALSE(rewarded->waitscreen->active_self());
        seconds(12);
        EXPECT_EQ(money(), 5000 + c.money_gain) << "paid once";
    }
    EXPECT_EQ(rewarded->fuelcode.get(), fuel);
}

TEST_F(Adverts, RewardNotEarnedGrantsNothing) {
    struct Case {
        const char* name;
        const char* fill;
        bool shows;
        bool waitscreen_after;
    };
    // An advert closed early leaves the wait screen on, while a load that fails switches it off.
    const Case cases[] = {
        {"closed before the end", "fill", true, true},
        {"no advert to serve", "no fill", false, false},
        {"no network", "network error", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        network().fill = c.fill;
        engine.save().set_int("money", 100);
        // With skipad off, nothing but the unearned reward can explain why the money stays at 100.
        control->skipadfalse();
        control->videoac();
        frames(network().loadFrames);
        EXPECT_EQ(sdk().showing() != nullptr, c.shows);
        if (c.shows) {
            seconds(4);
            ASSERT_TRUE(sdk().close_showing());
        }
        // Leaves time for a payment that comes late, which would also be wrong.
        seconds(12);
        EXPECT_EQ(money(), 100);
        EXPECT_EQ(rewarded->waitscreen->active_self(), c.waitscreen_after);
        // The first row leaves it on, and the next row should begin with it off.
        rewarded->waitscreen->set_active(false);
    }
}

TEST_F(Adverts, EachRewardedRequestDropsTheAdvertBeforeAndLoadsAFreshOne) {
    control->videoac();
    frames(network().loadFrames);
    ASSERT_TRUE(sdk().close_showing());
    // A copy of the slot's handle, taken so that the old advert can still be asked about once the
    // slot has moved on. Closing an advert does not empty the slot: the handle and the loaded
    // status remain until the next request.
    auto watched = rewarded->rewardedAd;
    ASSERT_TRUE(watched);
    ASSERT_TRUE(rewarded->AdLoadedStatus->active_self());
    control->videoac();
    EXPECT_FALSE(rewarded->AdLoadedStatus->active_self()) << "off when the slot drops its advert";
    EXPECT_TRUE(watched->destroyed());
    frames(network().loadFrames);
    ASSERT_NE(sdk().showing(), nullptr);
    EXPECT_NE(sdk().showing(), watched.get());
}

TEST_F(Adverts, FuelRewardWithNoFuelPanelGrantsNothing) {
    engine.save().set_int("money", 100);
    control->fuelvideoac();
    frames(network().loadFrames);
    // Ends the advert as watched to the end, without running its seconds. A fuel request that
    // finds no fuelcanvas does not fall back to paying money.
    ASSERT_TRUE(sdk().finish_showing());
    EXPECT_EQ(money(), 100);
    EXPECT_FALSE(rewarded->fuelcode);
    EXPECT_TRUE(engine.log().contains("Rewarded ad: no fuel panel in this scene, no fuel granted"));
    EXPECT_FALSE(rewarded->waitscreen->active_self());
}

TEST_F(Adverts, BannerComesWithBanneracAndGoesWithBannerkapat) {
    // No banner yet: bannerkapat only switches the status off.
    banner->AdLoadedStatus->set_active(true);
    // Closing a banner that was never opened must not ask the network for one, so the number of
    // requests is compared across the call.
    const int asked = network().requests;
    control->bannerkapat();
    EXPECT_FALSE(banner->AdLoadedStatus->active_self());
    EXPECT_FALSE(banner->bannerView);
    EXPECT_EQ(network().requests, asked);
    EXPECT_EQ(sdk().banners_on_screen(), 0u);

    control->bannerac();
    // The status stays off from the request until the load is answered.
    EXPECT_FALSE(banner->AdLoadedStatus->active_self());
    frames(network().loadFrames);
    EXPECT_TRUE(banner->AdLoadedStatus->active_self());
    EXPECT_EQ(sdk().banners_on_screen(), 1u);
    control->bannerac();  // one view, loaded again
    frames(network().loadFrames);
    EXPECT_EQ(sdk().banners_on_screen(), 1u);
    control->bannerkapat();
    EXPECT_FALSE(banner->AdLoadedStatus->active_self());
    EXPECT_FALSE(banner->bannerView);
    // The view is dropped at once, but the count on screen is read only after two more frames.
    frames(2);
    EXPECT_EQ(sdk().banners_on_screen(), 0u);
}

TEST_F(Adverts, CountdownEndsOffAfterThreeSecondsHavingAskedForOneInterstitial) {
    frames(network().loadFrames);
    SceneObject& panel = engine.create_object("adscoming");
    panel.set_active(false);
    auto& say = panel.add_component<adssay>();
    say.reklamcode = *control;
    say.saytex = engine.create_object("saytex", &panel).add_component<Text>();
    // The same countdown runs twice. Only the gate differs, so the panel must behave alike both
    // times while the interstitial shows just in the first pass.
    for (bool gate_open : {true, false}) {
        SCOPED_TRACE(gate_open ? "gate open" : "gate closed");
        control->gecissure = gate_open ? 0 : 30;
        const int shown = network().impressions;
        panel.set_active(true);
        std::vector<std::string> seen{say.saytex->text};
        for (int s = 1; s <= 2; ++s) {
            seconds(1);
            seen.push_back(say.saytex->text);
        }
        seconds(0.9f);
        EXPECT_TRUE(panel.active_self());
        // Shows that nothing was asked for yet: a call through the open gate would have moved it
        // from 0 to 30, and the closed one has only counted down by 2.9 to 27.1.
        EXPECT_NEAR(control->gecissure, gate_open ? 0 : 30 - 2.9f, 1e-3) << "not asked before 3 s";
        seconds(0.1f);
        // The text is read after the panel has switched itself off; it keeps its last value, "0".
        seen.push_back(say.saytex->text);
        EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "0"}));
        EXPECT_FALSE(panel.active_self());
        EXPECT_EQ(network().impressions, shown + (gate_open ? 1 : 0));
        // The log is not cleared between passes, so this is a running total: none after the open
        // gate, one after the closed one.
        EXPECT_EQ(log_count("süre bekleniyor"), gate_open ? 0u : 1u);
        // Closes the advert of the first pass before the second begins. In the second there is
        // none to close, so the result is not checked.
        sdk().close_showing();
        seconds(5);
        EXPECT_FALSE(panel.active_self());
    }
}

TEST(AdvertObject, MadeOnceAndKeptThroughSceneLoads) {
    Engine engine;
    // Both scenes build the full set of adverts, as each would when opened on its own. The
    // template is therefore there at every load, and it is up to reklamcek not to make a second
    // advert object from it.
    engine.scenes().register_scene("A", []() -> BuildSteps {
        build_adverts();
        co_return;
    });
    engine.scenes().register_scene("B", []() -> BuildSteps {
        build_adverts();
        co_return;
    });
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    };
    ASSERT_TRUE(engine.scenes().load_now("A"));
    frames(1);
    auto made = engine.find_all<reklamdenetle>(true);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(engine.find<reklamcek>()->reklamcode) << "none was there when it was made";
    // A Ref turns false once its object is gone, so these two tell after a load which of the
    // objects survived.
    Ref<reklamdenetle> advert = made[0];
    Ref<ReklamControl> first = engine.find<ReklamControl>();
    // Changes one value of each kind: the countdown belongs to the scene's control and should go
    // with it, while skipad is kept by the rewarded slot and should remain.
    first->gecisac();
    first->skipadtrue();
    ASSERT_GT(first->gecissure, 0);

    // Going on to B and back to A also covers a return to the scene that first made the advert
    // object.
    for (const char* next : {"B", "A"}) {
        SCOPED_TRACE(next);
        ASSERT_TRUE(engine.scenes().load_now(next));
        frames(1);
        EXPECT_EQ(engine.find_all<reklamdenetle>(true).size(), 1u);
        ASSERT_TRUE(advert) << "the advert object survived the load";
        EXPECT_EQ(engine.find<reklamcek>()->reklamcode.get(), advert.get());
        ReklamControl* control = engine.find<ReklamControl>();
        EXPECT_FALSE(first) << "the old scene's control went with it";
        EXPECT_EQ(control->gecissure, 0) << "a new scene's gate starts open";
        ASSERT_TRUE(control->videocode);
        // The new scene's control has to be wired to the slots of the surviving object, not to
        // fresh ones.
        EXPECT_EQ(&control->videocode->object(), &advert->object());
        EXPECT_TRUE(control->videocode->skipad) << "skipad stays on the advert object";
    }
    EXPECT_EQ(engine.find_all<InterstitialAdController>(true).size(), 1u);
}

}  // namespace
}  // namespace citybus
