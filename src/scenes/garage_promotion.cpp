#include "scenes/garage_promotion.h"

#include "platform/video/video_player.h"
#include "promotion/txt_app_ui.h"
#include "promotion/you_tube_stream_player.h"
#include "scenes/ui_kit.h"

namespace citybus {

namespace {

// A strip just above the level list and the shop bar, clear of the side panel and of the right-hand
// panels: icon, description, store button.
TxtAppUI& build_banner(SceneObject& canvas) {
    auto& banner = ui::rect(canvas, "PromoBanner", "fill", 0, 0, 0, 0).add_component<TxtAppUI>();
    SceneObject& panel = ui::image(canvas, "BannerPanel", "bl", 272, 224, 456, 78, ui::kPanel).object();
    RawImage& icon = ui::rect(panel, "Icon", "l", 8, 0, 64, 64).add_component<RawImage>();
    Text& text = ui::text(panel, "Description", "", "l", 80, 0, 240, 70, 18, Color::white(), "left");
    Button& store = ui::button(panel, "StoreButton", "GET IT", "r", 8, 0, 112, 56, ui::kButton, 20);
    panel.set_active(false);
    banner.uiContainer = panel;
    banner.appIcon = icon;
    banner.descriptionText = text;
    banner.openLinkButton = store;
    return banner;
}

// The video's full panel over the garage while it plays, and the loading box that takes no clicks,
// in the top bar's free middle.
YouTubeStreamPlayer& build_video(SceneObject& canvas) {
    SceneObject& holder = ui::rect(canvas, "PromoVideo", "fill", 0, 0, 0, 0);
    auto& player = holder.add_component<VideoPlayer>();
    auto& video = holder.add_component<YouTubeStreamPlayer>();

    SceneObject& panel = ui::image(canvas, "VideoPanel", "fill", 0, 0, 0, 0, {0, 0, 0, 0.92f}).object();
    panel.add_component<UiOverlay>();
    RawImage& frame = ui::rect(panel, "Frame", "c", 0, -50, 800, 450).add_component<RawImage>();
    frame.color = Color::white();
    RawImage& icon = ui::rect(panel, "Icon", "c", -330, 240, 80, 80).add_component<RawImage>();
    Text& name = ui::text(panel, "Name", "", "c", 0, 240, 440, 80, 24);
    Button& store = ui::button(panel, "StoreButton", "GET IT", "c", 340, 240, 180, 64, ui::kButton, 24);
    panel.set_active(false);

    Image& loading = ui::image(canvas, "VideoLoading", "t", 0, 24, 240, 48, ui::kPanel);
    loading.raycastTarget = false;
    ui::text(loading.object(), "Text", "Loading...", "fill", 0, 0, 0, 0, 22);
    loading.object().set_active(false);

    video.videopanel = panel;
    video.loadingPanel = loading.object();
    video.rawImage = frame;
    video.videoPlayer = player;
    video.icon = icon;
    video.nametext = name;
    video.openLinkButton = store;
    return video;
}

}  // namespace

GaragePromotion build_garage_promotion() {
    SceneObject& canvas = ui::canvas("PromoCanvas", 20);
    GaragePromotion parts;
    parts.canvas = canvas;
    parts.banner = build_banner(canvas);
    parts.video = build_video(canvas);
    return parts;
}

}  // namespace citybus
