#pragma once
// The advertising SDK: banner, interstitial and rewarded adverts under unit identifiers. This is a
// local advert network, not a stub: a load is answered a few frames later, on the main thread, with
// an advert from the built-in inventory or with an error (no fill, network error, a malformed unit
// identifier); an interstitial or rewarded advert shows as a full-screen panel with a countdown and
// a close button, plays for its length and closes by itself, or earlier when the close button is
// pressed; a rewarded advert pays its reward only when it has played to the end. How the network
// answers is set on its AdNetwork component (ad_network.h).
//
//   InterstitialAd::load(unit, AdRequest{}, [](std::shared_ptr<InterstitialAd> ad, const AdError* error) {
//       if (ad && ad->can_show()) ad->show();
//   });

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace citybus::ads {

enum class AdFormat { Banner, Interstitial, Rewarded };
const char* format_name(AdFormat format);

enum class AdErrorCode {
    Internal = 0,
    InvalidRequest = 1,
    NetworkError = 2,
    NoFill = 3,
    NotReady = 4,  // a show of an advert that is not loaded, already shown, destroyed or expired
    AnotherAdShowing = 5,
};

struct AdError {
    AdErrorCode code = AdErrorCode::Internal;
    std::string message;
    // "Code 3: no fill"
    std::string describe() const;
};

// What an impression earned.
struct AdValue {
    int64_t micros = 0;
    std::string currency = "USD";
};

struct Reward {
    double amount = 0;
    std::string type;
};

// A new default request (the local network serves every request alike).
struct AdRequest {
    std::vector<std::string> keywords;
};

// What an advert shows: one of the network's house adverts.
struct Creative {
    std::string title;
    std::string line;
};

// The game's handlers; unset ones are skipped. All run on the main thread.
struct AdEvents {
    std::function<void()> loaded;                // a banner has an advert
    std::function<void(const AdError&)> failed;  // a banner's load, or a full-screen show, failed
    std::function<void(const AdValue&)> paid;    // an impression earned this
    std::function<void()> impression;
    std::function<void()> clicked;
    std::function<void()> opened;  // full-screen content opened
    std::function<void()> closed;  // full-screen content closed
};

class AdsService;

// An interstitial or rewarded advert, once loaded.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    virtual ~FullScreenAd() = default;
    AdEvents events;

    AdFormat format() const { return m_format; }
    const std::string& unit_id() const { return m_unit_id; }
    const Creative& creative() const { return m_creative; }
    float length() const { return m_length; }  // seconds on screen when watched to the end
    // Loaded, never shown, not destroyed, not expired, and no other full-screen advert on screen.
    bool can_show() const;
    bool on_screen() const;
    bool shown() const { return m_shown; }
    // Frees the advert: it can no longer be shown. One already on screen plays on to its end.
    void destroy() { m_destroyed = true; }
    bool destroyed() const { return m_destroyed; }

protected:
    FullScreenAd(AdFormat format, std::string unit_id, Creative creative, float length, double expires_at);
    void show_with(std::function<void(const Reward&)> earned);

private:
    friend class AdsService;
    AdFormat m_format;
    std::string m_unit_id;
    Creative m_creative;
    float m_length = 0;
    double m_expires_at = 0;  // unscaled seconds
    bool m_shown = false;
    bool m_destroyed = false;
};

class InterstitialAd : public FullScreenAd {
public:
    // Exactly one of the two is set.
    using LoadDone = std::function<void(std::shared_ptr<InterstitialAd> ad, const AdError* error)>;
    static void load(const std::string& unit_id, const AdRequest& request, LoadDone done);
    void show() { show_with({}); }

    InterstitialAd(std::string unit_id, Creative creative, float length, double expires_at)
        : FullScreenAd(AdFormat::Interstitial, std::move(unit_id), std::move(creative), length, expires_at) {}
};

class RewardedAd : public FullScreenAd {
public:
    using LoadDone = std::function<void(std::shared_ptr<RewardedAd> ad, const AdError* error)>;
    static void load(const std::string& unit_id, const AdRequest& request, LoadDone done);
    // `earned` runs when the advert has played to its end, before its closed event.
    void show(std::function<void(const Reward&)> earned) { show_with(std::move(earned)); }
    Reward reward() const { return m_reward; }

    RewardedAd(std::string unit_id, Creative creative, float length, double expires_at, Reward reward)
        : FullScreenAd(AdFormat::Rewarded, std::move(unit_id), std::move(creative), length, expires_at),
          m_reward(std::move(reward)) {}

private:
    Reward m_reward;
};

// Sizes in density-independent pixels; the standard banner is 320 x 50.
struct AdSize {
    int width = 320;
    int height = 50;
    static AdSize banner() { return {320, 50}; }
};

enum class AdPosition { Top, Bottom };

struct BannerState;

// A banner strip at the top or bottom of the screen. It shows once it is loaded and shown, and goes
// when it is destroyed (or when the view is dropped).
class BannerView {
public:
    BannerView(std::string unit_id, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    AdEvents& events();
    void load(const AdRequest& request);
    void show();
    void hide();
    void destroy();
    bool loaded() const;
    bool visible() const;  // shown, loaded and not destroyed: on screen
    const std::string& unit_id() const;

private:
    std::shared_ptr<BannerState> m_state;
};

// Unit identifiers look like "ca-app-pub-0123456789012345/0123456789".
bool valid_unit_id(const std::string& unit_id);

}  // namespace citybus::ads
