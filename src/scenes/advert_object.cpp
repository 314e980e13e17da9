/*
 * Assembles the advert objects of a scene in code. build_advert_template puts the banner,
 * interstitial and rewarded controllers on one template and gives each its unit id and the visuals
 * it switches. build_scene_adverts then creates a separate holder object, whose reklamcek receives
 * that template, and returns references to the pieces for the scene builder to use.
 */
#include "scenes/advert_object.h"

#include "promotion/ad_units.h"
#include "promotion/banner_view_controller.h"
#include "promotion/interstitial_ad_controller.h"
#include "promotion/reklamdenetle.h"
#include "promotion/rewarded_ad_controller.h"
#include "promotion/waitscreenkapat.h"
#include "scenes/ui_kit.h"
#include "state/save_keys.h"

namespace citybus {

namespace {

// A "please wait" strip that lets every touch through, so one left on never blocks the game. It stands
// for the advert screen about to come, over whatever shows.
SceneObject& wait_strip(SceneObject& parent, const std::string& name, const std::string& message) {
    Image& strip = ui::image(parent, name, "c", 0, 0, 380, 64, ui::kPanel, "rounded");
    strip.object().add_component<UiOverlay>();
    strip.raycastTarget = false;
    ui::text(strip.object(), "Text", message, "fill", 0, 0, 0, 0, 26, ui::kAccent);
    // Puts a limit on how long the strip can stay: by default it closes after 3 seconds without an
    // advert.
    strip.object().add_component<waitscreenkapat>();
    // Starts hidden; the slot that owns the strip turns it on when needed.
    strip.object().set_active(false);
    return strip.object();
}

SceneObject& build_advert_template() {
    Engine& e = engine();
    SceneObject& t = e.create_template("Reklam");
    t.add_component<reklamdenetle>();
    // Below the SDK's own banner and advert screens.
    t.set_layer(5);
    t.add_component<Canvas>().sortOrder = 850;
    layout(t, "fill", 0, 0, 0, 0);

    // A dark frame behind the banner while one is loaded.
    Image& frame = ui::image(t, "BannerLoaded", "t", 0, 0, 500, 83, {0.05f, 0.06f, 0.08f, 0.9f});
    // The frame is decoration, so touches must pass to whatever lies beneath it.
    frame.raycastTarget = false;
    frame.object().set_active(false);
    auto& banner = t.add_component<BannerViewController>();
    banner.AdLoadedStatus = frame.object();
    banner.adUnitId = adunits::banner;

    auto& interstitial = t.add_component<InterstitialAdController>();
    // Each slot gets a strip of its own, so hiding one slot's message cannot hide the other's.
    interstitial.waitscreen = wait_strip(t, "InterstitialWait", "Advert loading...");
    interstitial.adUnitId = adunits::interstitial;

    auto& rewarded = t.add_component<RewardedAdController>();
    rewarded.waitscreen = wait_strip(t, "RewardedWait", "Video loading...");
    Image& ready = ui::image(t, "RewardedLoaded", "tl", 12, 12, 44, 28, ui::kAccent, "rounded");
    ready.raycastTarget = false;
    ui::text(ready.object(), "Text", "AD", "fill", 0, 0, 0, 0, 18, {0.1f, 0.12f, 0.16f, 1});
    ready.object().set_active(false);
    rewarded.AdLoadedStatus = ready.object();
    // The default reward is money, as skipad and fuelver keep their false defaults: a saved wallet
    // of 2500 becomes 3500 with the 1000 set below.
    rewarded.rewardkey = keys::money;
    rewarded.value = kRewardedAdvertMoney;
    rewarded.adUnitId = adunits::rewarded;
    return t;
}

}  // namespace

SceneAdverts build_scene_adverts() {
    SceneAdverts out;
    // The template comes first because the maker needs a reference to it.
    SceneObject& advert = build_advert_template();
    SceneObject& holder = engine().create_object("ReklamControl");
    auto& maker = holder.add_component<reklamcek>();
    maker.reklamtemplate = advert;
    out.control = holder.add_component<ReklamControl>();
    out.maker = maker;
    out.advert_template = advert;
    return out;
}

}  // namespace citybus
