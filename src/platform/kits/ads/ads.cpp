/*
 * Sends load requests to AdsService and turns its answers into adverts for the game. A full-screen
 * load builds a new shared advert when the answer comes, to be checked with can_show() and then
 * shown. A banner instead keeps one shared BannerState, which the answer fills in and which the
 * service is told about at each change. Answers arrive through callbacks, so the view that asked
 * may be gone or may have asked again by then.
 */
#include "platform/kits/ads/ads.h"

#include <cctype>

#include "platform/kits/ads/ads_service.h"

namespace citybus::ads {

namespace {
// Null without an engine or a service, so queries and destructors can still run while the engine
// is down; callers must test it.
AdsService* running_service() { return Engine::exists() ? engine().find_system<AdsService>() : nullptr; }

bool digits(std::string_view s, size_t n) {
    if (s.size() != n) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}
}  // namespace

const char* format_name(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    return "?";
}

std::string AdError::describe() const {
    return "Code " + std::to_string(static_cast<int>(code)) + ": " + message;
}

// Accepts the prefix, 16 digits, a slash and 10 digits, 38 characters in all. A second slash fails
// because it lands among the last ten, which must be digits.
bool valid_unit_id(const std::string& unit_id) {
    static constexpr std::string_view kPrefix = "ca-app-pub-";
    std::string_view u = unit_id;
    if (u.substr(0, kPrefix.size()) != kPrefix) return false;
    u.remove_prefix(kPrefix.size());
    size_t slash = u.find('/');
    if (slash == std::string_view::npos) return false;
    return digits(u.substr(0, slash), 16) && digits(u.substr(slash + 1), 10);
}

// --- full-screen adverts ---------------------------------------------------------------------------

FullScreenAd::FullScreenAd(AdFormat format, std::string unit_id, Creative creative, float length,
                           double expires_at)
    : m_format(format),
      m_unit_id(std::move(unit_id)),
      m_creative(std::move(creative)),
      m_length(length),
      m_expires_at(expires_at) {}

// False while any full-screen advert is up, this one or another, since the service shows one at a
// time. The expiry moment itself is already too late: with m_expires_at at 3700, 3699.9 passes and
// 3700 does not.
bool FullScreenAd::can_show() const {
    if (m_shown || m_destroyed) return false;
    AdsService* s = running_service();
    if (!s || s->showing()) return false;
    return engine().time().unscaled_time < m_expires_at;
}

bool FullScreenAd::on_screen() const {
    AdsService* s = running_service();
    return s && s->showing() == this;
}

void FullScreenAd::show_with(std::function<void(const Reward&)> earned) {
    // Needs the advert to be owned by a shared_ptr, as load() makes it; otherwise
    // shared_from_this() throws.
    AdsService::get().show(shared_from_this(), std::move(earned));
}

void InterstitialAd::load(const std::string& unit_id, const AdRequest& request, LoadDone done) {
    AdsService::get().request(
        AdFormat::Interstitial, unit_id, request,
        [unit_id, done](const AdError* error, const Creative& creative) {
            if (!done) return;
            if (error) return done(nullptr, error);
            // Length and expiry are read when the answer comes, so the advert's life is counted
            // from then and not from the request.
            AdsService& s = AdsService::get();
            done(std::make_shared<InterstitialAd>(unit_id, creative, s.length_of(AdFormat::Interstitial),
                                                  s.expiry_from_now()),
                 nullptr);
        });
}

void RewardedAd::load(const std::string& unit_id, const AdRequest& request, LoadDone done) {
    AdsService::get().request(
        AdFormat::Rewarded, unit_id, request,
        [unit_id, done](const AdError* error, const Creative& creative) {
            if (!done) return;
            if (error) return done(nullptr, error);
            AdsService& s = AdsService::get();
            // The reward is also fixed here, at load, and travels with the advert.
            done(std::make_shared<RewardedAd>(unit_id, creative, s.length_of(AdFormat::Rewarded),
                                              s.expiry_from_now(), s.reward_for(unit_id)),
                 nullptr);
        });
}

// --- banners ---------------------------------------------------------------------------------------

BannerView::BannerView(std::string unit_id, AdSize size, AdPosition position)
    : m_state(std::make_shared<BannerState>()) {
    m_state->unit_id = std::move(unit_id);
    m_state->size = size;
    m_state->position = position;
}

BannerView::~BannerView() { destroy(); }

AdEvents& BannerView::events() { return m_state->events; }

void BannerView::load(const AdRequest& request) {
    if (m_state->destroyed) return;
    // A newer load makes older answers stale: if two loads take serials 1 and 2, the answer
    // carrying 1 no longer matches and is dropped, whichever order they arrive in.
    const uint64_t serial = ++m_state->load_serial;
    // Weak, so a request under way does not keep a discarded banner's state alive.
    std::weak_ptr<BannerState> weak = m_state;
    AdsService::get().request(AdFormat::Banner, m_state->unit_id, request,
                              [weak, serial](const AdError* error, const Creative& creative) {
                                  auto state = weak.lock();
                                  if (!state || state->destroyed || state->load_serial != serial) return;
                                  if (error) {
                                      // A failed reload leaves loaded and creative alone, so an
                                      // advert already on show stays.
                                      if (state->events.failed) state->events.failed(*error);
                                      return;
                                  }
                                  state->loaded = true;
                                  state->creative = creative;
                                  // The new creative has an impression of its own still to be
                                  // counted.
                                  state->impression_sent = false;
                                  if (state->events.loaded) state->events.loaded();
                                  // Tested again because the loaded handler may have destroyed the
                                  // banner; the locked pointer keeps the state valid even then.
                                  if (!state->destroyed) AdsService::get().banner_changed(state);
                              });
}

void BannerView::show() {
    if (m_state->destroyed) return;
    // Remembered even before anything has loaded; the load's answer calls banner_changed() again,
    // so show() and load() may come in either order.
    m_state->wanted = true;
    AdsService::get().banner_changed(m_state);
}

void BannerView::hide() {
    if (m_state->destroyed) return;
    m_state->wanted = false;
    AdsService::get().banner_changed(m_state);
}

void BannerView::destroy() {
    if (m_state->destroyed) return;
    // Set first, so a second call, such as the destructor's after an explicit destroy(), returns
    // at once and pending answers are ignored.
    m_state->destroyed = true;
    m_state->loaded = false;
    if (AdsService* s = running_service()) s->banner_dropped(*m_state);
}

bool BannerView::loaded() const { return m_state->loaded && !m_state->destroyed; }
bool BannerView::visible() const { return loaded() && m_state->wanted; }
const std::string& BannerView::unit_id() const { return m_state->unit_id; }

}  // namespace citybus::ads
