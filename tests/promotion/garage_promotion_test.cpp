/*
 * Runs the whole promotion in the real garage scene, from the list file on a local server to the
 * store page opened by a click. The record is fetched once, before any visit, and outlives the
 * scene loads, while the banner and video components are built anew on each load. What links the
 * visits is the saved videoCounter, so their order matters and the third depends on the first two.
 */
#include "scenes/garage_promotion.h"

#include "platform/render/texture.h"
#include "platform/scene_manager.h"
#include "promotion/txt_app_ui.h"
#include "promotion/you_tube_stream_player.h"
#include "promotion_fixture.h"
#include "scenes/scene_names.h"
#include "scenes/scenes.h"

namespace citybus::testing {
namespace {

// The real garage, its record fetched from the local server: the banner on every visit, the video on
// every third.
TEST_F(PromotionTest, TheGarageShowsTheBannerAndOnEveryThirdVisitTheVideo) {
    register_scenes(engine.scenes());
    ListFile list;
    list.bannerIcon = server.url("/banner.webp");
    list.videoIcon = server.url("/video.png");
    // Icons and clip must come from the local server. The store addresses keep their defaults,
    // since they are only handed to the launcher and never fetched.
    list.video = server.url("/promo.mp4");
    server.answer("/banner.webp", 200, "image/webp", make_webp(16, 8, {200, 30, 30, 255}));
    server.answer("/video.png", 200, "image/png", make_png(4, 4, {0, 200, 0, 255}));
    // The clip also stays on disk as source.mp4, to be compared byte for byte with what the player
    // saved.
    server.answer("/promo.mp4", 200, "video/mp4", make_clip(dir.file("source.mp4")));
    server.answer("/apps.txt", 200, "text/plain", list.text("\r\n"));
    // No answer is set up for the first address, so the record has to come from the second.
    AppDataManager& r = record({"/gone.txt", "/apps.txt", "/apps.txt"});
    ASSERT_TRUE(run_until(engine, [&] { return r.isDataReady; }));

    // The list has no tenth line, so the limit is 3. The counter is saved as 1, then 2, and on the
    // third visit the video plays and the counter returns to 0.
    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_TRUE(engine.scenes().load_now(kGarageScene));
        // Each load replaces the scene, so pointers from an earlier visit must not be used again.
        TxtAppUI* banner = engine.find<TxtAppUI>();
        YouTubeStreamPlayer* video = engine.find<YouTubeStreamPlayer>();
        ASSERT_TRUE(banner && video);
        ASSERT_TRUE(run_until(engine, [&] { return banner->uiContainer->active_in_hierarchy(); }));
        EXPECT_EQ(banner->descriptionText->text, "Truck Simulator - Download On Google Play");
        EXPECT_EQ(textures().find(banner->appIcon->texture)->width(), 16);
        if (visit < 3) {
            ASSERT_TRUE(run_until(engine, [&] { return engine.save().get_int("videoCounter") == visit; }));
            // The counter is already saved here; the further frames give a wrongly opened panel
            // time to appear.
            run_frames(engine, 10);
            EXPECT_FALSE(video->videopanel->active_in_hierarchy());
            continue;
        }
        ASSERT_TRUE(run_until(engine, [&] { return video->videoPlayer->isPlaying(); }));
        EXPECT_EQ(engine.save().get_int("videoCounter"), 0);
        EXPECT_TRUE(video->videopanel->active_in_hierarchy());
        EXPECT_EQ(video->nametext->text, "Coach Driver");
        EXPECT_EQ(video->rawImage->texture, video->videoPlayer->texture()->name());
        EXPECT_EQ(read_file(dir.file("video.mp4")), read_file(dir.file("source.mp4")));
        // Nothing is clicked: the panel has to close by itself once the clip is over.
        ASSERT_TRUE(run_until(engine, [&] { return !video->videopanel->active_in_hierarchy(); }));
        EXPECT_FALSE(video->loadingPanel->active_in_hierarchy());
    }
    // The banner's button on the last visit.
    TxtAppUI* banner = engine.find<TxtAppUI>();
    EXPECT_TRUE(banner->openLinkButton->click());
    EXPECT_EQ(opened, std::vector<std::string>{"https://play.example/store?id=truck"});
    EXPECT_FALSE(banner->uiContainer->active_in_hierarchy());
    // One download over three visits: the first two raised the counter without fetching the clip.
    EXPECT_EQ(server.hits("/promo.mp4", "GET"), 1);
    EXPECT_EQ(server.hits("/apps.txt"), 1);
}

}  // namespace
}  // namespace citybus::testing
