/*
 * Answers advert loads from a queue, runs the one full-screen advert and draws the banner strips.
 * A request settles its outcome at once, but the answer waits in m_pending until frame_update()
 * has counted its frames down. show() puts a ready advert in m_showing and builds its panel; the
 * countdown, finish_showing() and close_showing() then all leave through end_showing(), which
 * clears the shared state before it calls the game. Banners are held by weak pointers, and each
 * change to one goes through banner_changed() to draw_banner().
 */
#include "platform/kits/ads/ads_service.h"

#include <algorithm>
#include <cmath>

#include "platform/kits/ads/ad_banner.h"
#include "platform/kits/ads/ad_network.h"
#include "platform/kits/ads/ad_panel.h"
#include "platform/kits/overlay_ui.h"
#include "platform/ui/ui.h"

namespace citybus::ads {

namespace {

// The network's house adverts, served in turn.
const Creative kInventory[] = {
    {"Harbour Ferry", "Steer the night ferry across the bay."},
    {"Tractor Valley", "Plough, sow and harvest your own farm."},
    {"Skyline Cranes", "Lift steel beams over a busy city."},
    {"Rally Dust", "Flat out on gravel, against the clock."},
    {"Metro Builder", "Dig tunnels and run your own trains."},
    {"Night Taxi", "Pick up fares in a city that never sleeps."},
};

// Runs parallel to kInventory: card_colour() uses an advert's index there as the index here, so a
// new advert needs a colour at the same position.
const Color kCards[] = {{0.1f, 0.36f, 0.62f, 1},  {0.3f, 0.52f, 0.16f, 1}, {0.6f, 0.36f, 0.1f, 1},
                        {0.55f, 0.16f, 0.14f, 1}, {0.32f, 0.2f, 0.5f, 1},  {0.12f, 0.14f, 0.2f, 1}};

// Micros are millionths of the currency unit, so an interstitial's 12000 is 0.012 USD.
int64_t earned_micros(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return 800;
        case AdFormat::Interstitial:
            return 12000;
        case AdFormat::Rewarded:
            return 25000;
    }
    return 0;
}

// A Creative carries no index, so it is found again by title; titles must stay unique, and an
// unknown one gets the first colour.
Color card_colour(const Creative& c) {
    for (size_t i = 0; i < std::size(kInventory); ++i)
        if (kInventory[i].title == c.title) return kCards[i];
    return kCards[0];
}

}  // namespace

AdsService::AdsService() = default;
AdsService::~AdsService() = default;

AdsService& AdsService::get() { return engine().system<AdsService>(); }

// Makes the settings object on first use, and again if the old one is gone or being destroyed, so
// fetch it afresh rather than keep the reference.
AdNetwork& AdsService::network() {
    if (AdNetwork* n = m_network.get(); n && !n->destroying()) return *n;
    Engine& e = engine();
    SceneObject& o = e.create_object("AdNetwork");
    e.dont_destroy_on_load(o);
    // An object made while a scene is being built is not live yet; switching it off and on brings
    // it to life before the component is added.
    if (!o.active_in_hierarchy()) {
        o.set_active(false);
        o.set_active(true);
    }
    AdNetwork& n = o.add_component<AdNetwork>();
    m_network = n;
    return n;
}

void AdsService::initialize() {
    if (m_initialized) return;
    m_initialized = true;
    AdNetwork& n = network();
    log_line(std::string("Ads: SDK initialised, ") + (n.personalised ? "personalised" : "non-personalised") +
             " adverts");
}

// The outcome is fixed here from the settings of the moment: changing the fill setting later does
// not alter loads already queued.
void AdsService::request(AdFormat format, const std::string& unit_id, const AdRequest&, Answer answer) {
    initialize();
    AdNetwork& n = network();
    ++n.requests;
    Pending p;
    // At least one frame, so the answer cannot arrive inside the caller's own load call. A
    // loadFrames of 0 becomes 1, which the next frame_update() counts down to 0 and answers.
    p.frames_left = std::max(1, n.loadFrames);
    p.format = format;
    p.unit_id = unit_id;
    p.answer = std::move(answer);
    // Tested first, so a malformed identifier is reported whatever the fill setting says.
    if (!valid_unit_id(unit_id)) {
        p.ok = false;
        p.error = {AdErrorCode::InvalidRequest, "invalid ad unit id '" + unit_id + "'"};
    } else if (n.fill == "no fill") {
        p.ok = false;
        p.error = {AdErrorCode::NoFill, "no fill"};
    } else if (n.fill == "network error") {
        p.ok = false;
        p.error = {AdErrorCode::NetworkError, "network error"};
    } else if (n.fill != "fill" && !n.fill.empty()) {
        // Any other text is quoted back as an internal error; "fill" and an empty setting leave
        // p.ok true.
        p.ok = false;
        p.error = {AdErrorCode::Internal, "the network answered '" + n.fill + "'"};
    }
    m_pending.push_back(std::move(p));
}

// The turn wraps through the modulo: with six adverts, turn 6 serves the first again.
Creative AdsService::next_creative() { return kInventory[m_creative_turn++ % std::size(kInventory)]; }

float AdsService::length_of(AdFormat format) {
    AdNetwork& n = network();
    float s = format == AdFormat::Rewarded ? n.rewardedSeconds : n.interstitialSeconds;
    // A setting of 0 or less still gives a tenth of a second on screen.
    return std::max(0.1f, s);
}

// A moment on the unscaled clock, so slowing or pausing game time does not prolong an advert's
// life: at 100 s with expirySeconds at 60 it is 160.
double AdsService::expiry_from_now() { return engine().time().unscaled_time + network().expirySeconds; }

Reward AdsService::reward_for(const std::string&) {
    AdNetwork& n = network();
    return {n.rewardAmount, n.rewardType};
}

// --- the full-screen advert ------------------------------------------------------------------------

void AdsService::show(std::shared_ptr<FullScreenAd> ad, std::function<void(const Reward&)> earned) {
    if (!ad) return;
    AdError why;
    // Asked before can_show(), which also refuses while another advert is up, so that this case
    // gets its own error code.
    if (m_showing) {
        why = {AdErrorCode::AnotherAdShowing, "another advert is on screen"};
    } else if (!ad->can_show()) {
        why = {AdErrorCode::NotReady, ad->shown()       ? "the advert was already shown"
                                      : ad->destroyed() ? "the advert was destroyed"
                                                        : "the advert has expired"};
    } else {
        // The state and panel are complete before a handler runs, so one that calls
        // close_showing() at once finds an advert to close. m_remaining must precede open_panel(),
        // which writes the first countdown from it.
        ad->m_shown = true;
        m_showing = ad;
        m_earned = std::move(earned);
        m_remaining = ad->length();
        open_panel(*ad);
        ++network().impressions;
        AdEvents events = ad->events;  // a handler may change them
        if (events.opened) events.opened();
        if (events.impression) events.impression();
        if (events.paid) events.paid({earned_micros(ad->format()), "USD"});
        return;
    }
    if (ad->events.failed) ad->events.failed(why);
}

void AdsService::open_panel(FullScreenAd& ad) {
    const bool rewarded = ad.format() == AdFormat::Rewarded;
    // The sort order of 1000 places the advert over the banner strips, which use 900.
    SceneObject& root = overlay::canvas("AdvertPanel", 1000);
    root.add_component<UiOverlay>();
    auto& panel = root.add_component<AdPanel>();
    panel.format = format_name(ad.format());
    panel.title = ad.creative().title;
    // The backdrop catches every touch: nothing under the advert reacts while it shows.
    overlay::image(root, "Backdrop", "fill", 0, 0, 0, 0, {0.02f, 0.03f, 0.05f, 0.97f});
    Image& card = overlay::image(root, "Card", "c", 0, 10, 860, 440, card_colour(ad.creative()), "rounded");
    SceneObject& c = card.object();
    overlay::text(c, "Sponsor", rewarded ? "Rewarded advert" : "Advert", "tl", 24, 16, 300, 30, 22,
                  {1, 1, 1, 0.7f});
    overlay::text(c, "Title", ad.creative().title, "c", 0, -70, 800, 90, 64);
    overlay::text(c, "Line", ad.creative().line, "c", 0, 20, 800, 50, 28, {1, 1, 1, 0.85f});
    overlay::button(c, "LearnMore", "Learn more", "b", 0, 40, 260, 64, {1, 0.78f, 0.1f, 1}, panel, "click");
    m_countdown = overlay::text(root, "Countdown", "", "tr", 110, 24, 260, 40, 26);
    overlay::button(root, "Close", "X", "tr", 24, 16, 64, 56, {0.3f, 0.32f, 0.36f, 1}, panel, "close");
    m_panel = root;
    // Without this call the countdown would stay blank until the next frame_update().
    show_countdown();
}

void AdsService::show_countdown() {
    Text* t = m_countdown.get();
    if (!t || !m_showing) return;
    // Rounds up, so 4.2 seconds left reads 5 and the last second reads 1, not 0.
    const int s = static_cast<int>(std::ceil(m_remaining));
    t->text = (m_showing->format() == AdFormat::Rewarded ? "Reward in " : "Closes in ") + std::to_string(s);
}

// Everything is moved into locals and the members are cleared before the game is called. A reward
// or closed handler may therefore show the next advert without being refused, and without its new
// state being wiped here. The local pointer also keeps this advert alive through both calls.
void AdsService::end_showing(bool earned) {
    std::shared_ptr<FullScreenAd> ad = std::move(m_showing);
    auto pay = std::move(m_earned);
    m_showing.reset();
    m_earned = nullptr;
    m_remaining = 0;
    if (SceneObject* p = m_panel.get()) engine().destroy(*p);
    m_panel.reset();
    m_countdown.reset();
    if (!ad) return;
    if (earned && ad->format() == AdFormat::Rewarded) {
        // Counted even when the game gave no reward handler.
        ++network().rewards;
        if (pay) pay(static_cast<RewardedAd&>(*ad).reward());
    }
    if (ad->events.closed) ad->events.closed();
}

bool AdsService::finish_showing() {
    if (!m_showing) return false;
    // True means watched to the end; an interstitial has no reward, so it just closes.
    end_showing(true);
    return true;
}

bool AdsService::close_showing() {
    if (!m_showing) return false;
    end_showing(false);
    return true;
}

bool AdsService::click_showing() {
    if (!m_showing) return false;
    // A click leaves the advert up and its countdown running.
    if (m_showing->events.clicked) m_showing->events.clicked();
    return true;
}

// --- banners ---------------------------------------------------------------------------------------

void AdsService::banner_changed(const std::shared_ptr<BannerState>& banner) {
    // Keeps one entry per banner however often it changes. The banner must not be null, since
    // draw_banner() dereferences it.
    auto known = std::find_if(m_banners.begin(), m_banners.end(),
                              [&](const std::weak_ptr<BannerState>& w) { return w.lock() == banner; });
    if (known == m_banners.end()) m_banners.push_back(banner);
    draw_banner(banner);
}

void AdsService::draw_banner(const std::shared_ptr<BannerState>& banner) {
    BannerState& b = *banner;
    const bool on = b.loaded && b.wanted && !b.destroyed;
    SceneObject* panel = b.panel.get();
    if (!on) {
        // The panel is only switched off, so showing the banner again reuses it.
        if (panel) panel->set_active(false);
        return;
    }
    if (!panel) {
        // Built the first time the banner is on. A 320 x 50 banner becomes a strip of 480 x 75.
        panel = &overlay::canvas("AdvertBanner", 900);
        // The standard banner, scaled from density pixels to the 720-high reference screen.
        const float w = b.size.width * 1.5f, h = b.size.height * 1.5f;
        const char* anchor = b.position == AdPosition::Top ? "t" : "b";
        Image& strip = overlay::image(*panel, "Strip", anchor, 0, 0, w, h, {0.96f, 0.96f, 0.94f, 1});
        auto& code = strip.object().add_component<AdBanner>();
        code.unitId = b.unit_id;
        // The button sits on the strip itself, so its whole area takes the click; the labels let
        // touches through.
        strip.object().add_component<Button>().bind(code, "click");
        overlay::text(strip.object(), "Sponsor", "Ad", "tl", 6, 4, 40, 20, 14, {0.3f, 0.3f, 0.3f, 1});
        overlay::text(strip.object(), "Title", "", "c", 0, 0, w - 60, h - 10, 26, {0.1f, 0.12f, 0.16f, 1});
        b.panel = *panel;
    }
    // The texts are filled in on each draw, because the panel outlives the advert it was built for
    // and a later load may bring another.
    panel->set_active(true);
    if (SceneObject* strip = panel->find_child("Strip")) {
        if (auto* code = strip->get_component<AdBanner>()) {
            code->title = b.creative.title;
            code->banner = banner;
        }
        if (SceneObject* title = strip->find_child("Title"))
            if (auto* t = title->get_component<Text>()) t->text = b.creative.title + " - " + b.creative.line;
    }
    if (!b.impression_sent) {
        // Set before the handlers run, so one that causes a redraw does not count the impression
        // twice. Hiding and showing the same advert again does not count either.
        b.impression_sent = true;
        ++network().impressions;
        AdEvents events = b.events;
        if (events.impression) events.impression();
        if (events.paid) events.paid({earned_micros(AdFormat::Banner), "USD"});
    }
}

void AdsService::banner_dropped(BannerState& banner) {
    if (SceneObject* p = banner.panel.get()) engine().destroy(*p);
    banner.panel.reset();
    m_banners.erase(std::remove_if(m_banners.begin(), m_banners.end(),
                                   [&](const std::weak_ptr<BannerState>& w) {
                                       // Entries whose banner no longer exists are swept out along
                                       // with this one.
                                       auto s = w.lock();
                                       return !s || s.get() == &banner;
                                   }),
                    m_banners.end());
}

void AdsService::banner_clicked(BannerState& banner) {
    // The landing page would open over the game and close again.
    AdEvents events = banner.events;
    if (events.clicked) events.clicked();
    if (events.opened) events.opened();
    if (events.closed) events.closed();
}

size_t AdsService::banners_on_screen() const {
    size_t n = 0;
    // A hidden banner keeps its panel, so having one is not enough: it must also be active.
    for (auto& w : m_banners)
        if (auto s = w.lock())
            if (SceneObject* p = s->panel.get(); p && p->active_in_hierarchy()) ++n;
    return n;
}

// --- the frame -------------------------------------------------------------------------------------

void AdsService::frame_update(float) {
    // Answers that are due, in the order they were asked.
    std::vector<Pending> due;
    // Due answers leave m_pending before any of them runs, because an answer may start another
    // load, and that push would invalidate the iterator. Such a load starts counting on the next
    // frame.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (--it->frames_left <= 0) {
            due.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due) {
        if (!p.answer) continue;
        // Only a successful load takes a creative, so failures do not use up a turn.
        if (p.ok)
            p.answer(nullptr, next_creative());
        else
            p.answer(&p.error, Creative{});
    }
    // The advert on screen counts down in real time, whatever the game's time scale.
    if (m_showing) {
        m_remaining -= engine().time().unscaled_delta_time;
        if (m_remaining <= 0) {
            // Running out of time counts as watched to the end, so a rewarded advert pays here.
            end_showing(true);
        } else {
            show_countdown();
        }
    }
}

}  // namespace citybus::ads
