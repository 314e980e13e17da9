#pragma once
// The advert network behind the SDK's formats: it answers loads after the AdNetwork's number of
// frames, keeps the one full-screen advert on screen with its panel and countdown, and draws the
// banners. Stepped by the engine after the frame's Update, so every answer and event reaches the
// game on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/kits/ads/ads.h"

namespace citybus {
class AdNetwork;
class Text;
}  // namespace citybus

namespace citybus::ads {

struct BannerState {
    std::string unit_id;
    AdSize size;
    AdPosition position = AdPosition::Top;
    AdEvents events;
    bool loaded = false;
    bool wanted = false;  // show() was called (and not hide())
    bool destroyed = false;
    bool impression_sent = false;  // for the advert it holds now
    Creative creative;
    uint64_t load_serial = 0;  // answers to an older load are dropped
    Ref<SceneObject> panel;
};

class AdsService : public System {
public:
    AdsService();
    ~AdsService() override;
    // The running engine's network.
    static AdsService& get();

    // The network's settings, on its own object that outlives scene loads (made on first use).
    AdNetwork& network();
    // Gets the SDK ready (done by the first load when nobody did it before); logs the consent state.
    void initialize();
    bool initialized() const { return m_initialized; }

    // --- what the formats use ---
    using Answer = std::function<void(const AdError* error, const Creative& creative)>;
    void request(AdFormat format, const std::string& unit_id, const AdRequest& request, Answer answer);
    void show(std::shared_ptr<FullScreenAd> ad, std::function<void(const Reward&)> earned);
    void banner_changed(const std::shared_ptr<BannerState>& banner);
    void banner_dropped(BannerState& banner);
    void banner_clicked(BannerState& banner);
    float length_of(AdFormat format);
    double expiry_from_now();
    Reward reward_for(const std::string& unit_id);

    // --- the advert on screen, and the player's hands on it (the panel's buttons, tests) ---
    FullScreenAd* showing() const { return m_showing.get(); }
    float remaining() const { return m_remaining; }
    // Watched to the end: a rewarded advert pays, then the advert closes.
    bool finish_showing();
    // Closed before the end: no reward.
    bool close_showing();
    bool click_showing();
    size_t pending_loads() const { return m_pending.size(); }
    size_t banners_on_screen() const;

    void frame_update(float dt) override;
    int order() const override { return 300; }

private:
    struct Pending {
        int frames_left = 0;
        AdFormat format = AdFormat::Banner;
        std::string unit_id;
        bool ok = true;
        AdError error;
        Answer answer;
    };
    Creative next_creative();
    void open_panel(FullScreenAd& ad);
    void end_showing(bool earned);
    void draw_banner(const std::shared_ptr<BannerState>& banner);
    void show_countdown();

    Ref<AdNetwork> m_network;
    bool m_initialized = false;
    std::vector<Pending> m_pending;
    std::vector<std::weak_ptr<BannerState>> m_banners;
    std::shared_ptr<FullScreenAd> m_showing;
    std::function<void(const Reward&)> m_earned;
    float m_remaining = 0;
    Ref<SceneObject> m_panel;
    Ref<Text> m_countdown;
    size_t m_creative_turn = 0;
};

}  // namespace citybus::ads
