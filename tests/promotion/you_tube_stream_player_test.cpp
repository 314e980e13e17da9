/*
 * Plays the promotion video component through whole starts of its scene, against the fixture's web
 * server, and checks what is left in the save, on disk and on screen. A test sets up the list, the
 * save and perhaps a stored film, calls ready_record, then start(), which returns once the
 * engine's routines are done; playback goes on after that and run_to_end waits for the panel to
 * close. The saved start counter, the saved address and the local film outlive a start, so they
 * carry state from one start to the next. They and the record must be in place before start(),
 * because the component acts on them while it runs.
 */
#include "promotion/you_tube_stream_player.h"

#include "platform/files/data_folder.h"
#include "platform/render/texture.h"
#include "platform/web/web_client.h"
#include "promotion_fixture.h"

namespace citybus::testing {
namespace {

class VideoPromoTest : public PromotionTest {
protected:
    VideoPromoTest() {
        engine.create_object("EventSystem").add_component<EventSystem>();
        clip = make_clip(dir.file("source.mp4"));
        server.answer("/promo.mp4", 200, "video/mp4", clip);
        server.answer("/icon.png", 200, "image/png", make_png(8, 8, {0, 200, 0, 255}));
        list.video = server.url("/promo.mp4");
        list.videoIcon = server.url("/icon.png");
        // The component stores its download at this path. Tests write it beforehand to fake an
        // earlier download and read it afterwards to see whether it was replaced.
        local = dir.file("video.mp4");
    }
    // One start of the component's scene: a fresh panel, started; runs until its routines are done,
    // calling `each_frame` after every frame.
    YouTubeStreamPlayer& start(const std::function<void()>& each_frame = {}) {
        SceneObject& panel = engine.create_object("VideoPanel");
        SceneObject& loading = engine.create_object("Loading");
        // Begins hidden, so a loading panel seen later was switched on by the component.
        loading.set_active(false);
        SceneObject& holder = engine.create_object("PromoVideo");
        // Kept inactive while the references are wired, so the component cannot begin with empty
        // ones. Switching the holder on further down is what lets it start.
        holder.set_active(false);
        auto& player = holder.add_component<VideoPlayer>();
        video = &holder.add_component<YouTubeStreamPlayer>();
        video->videopanel = panel;
        video->loadingPanel = loading;
        video->rawImage = engine.create_object("Frame", &panel).add_component<RawImage>();
        video->icon = engine.create_object("Icon", &panel).add_component<RawImage>();
        video->nametext = engine.create_object("Name", &panel).add_component<Text>();
        video->openLinkButton = engine.create_object("Store", &panel).add_component<Button>();
        video->videoPlayer = player;
        holder.set_active(true);
        // Gives the component a frame to launch its routines; with none running yet, the wait
        // below could end at once.
        run_frames(engine, 1);
        // The condition doubles as the per-frame hook. It looks at the routines of the whole
        // engine, so a routine left by anything else would prolong the wait too.
        run_until(engine, [&] {
            if (each_frame) each_frame();
            return engine.routine_count() == 0;
        });
        return *video;
    }
    // Needs a start() first: video is null until then, and afterwards it refers to the latest
    // start.
    VideoPlayer& player() const { return *video->videoPlayer; }
    bool panel_shown() const { return video->videopanel->active_in_hierarchy(); }
    bool loading_shown() const { return video->loadingPanel->active_in_hierarchy(); }
    // Reads the save rather than the component, which is why the count continues across the fresh
    // components that start() makes.
    int counter() { return engine.save().get_int("videoCounter"); }
    // The end of the film is seen from outside, as the panel going away. The result must be
    // checked, since the wait can also give up.
    bool run_to_end() {
        return run_until(engine, [&] { return !panel_shown(); });
    }

    ListFile list;
    std::string clip;
    std::string local;
    YouTubeStreamPlayer* video = nullptr;
};

TEST_F(VideoPromoTest, WithALimitOfThreeTheThirdStartPlaysTheVideo) {
    ready_record(list);
    start();
    EXPECT_EQ(counter(), 1);
    EXPECT_FALSE(panel_shown());
    EXPECT_FALSE(loading_shown());
    start();
    EXPECT_EQ(counter(), 2);
    EXPECT_FALSE(panel_shown());
    // Starts that are not due make no request for the film, by whatever method.
    EXPECT_EQ(server.hits("/promo.mp4"), 0);

    start();
    EXPECT_EQ(counter(), 0);
    ASSERT_TRUE(panel_shown());
    EXPECT_FALSE(loading_shown());
    EXPECT_EQ(video->nametext->text, "Coach Driver");
    EXPECT_EQ(textures().find(video->icon->texture)->width(), 8);
    EXPECT_EQ(server.hits("/promo.mp4", "GET"), 1);
    EXPECT_EQ(read_file(local), clip);
    EXPECT_EQ(video->localVideoPath, local);
    EXPECT_EQ(engine.save().get_string("videoURL"), list.video);
    EXPECT_EQ(player().url, local);
    ASSERT_TRUE(run_until(engine, [&] { return player().isPlaying(); }));
    // The frame shows the player's own texture, so this is checked once playback has begun.
    EXPECT_EQ(video->rawImage->texture, player().texture()->name());
    ASSERT_TRUE(run_to_end());
    EXPECT_FALSE(player().isPlaying());
}

TEST_F(VideoPromoTest, TheCounterCountsStartsUntilTheVideoIsDue) {
    struct Case {
        std::string limit;
        int stored, after;
        bool due;
    };
    // The stored count goes up by one and is compared with the limit: 1 with limit 3 becomes 2 and
    // is kept, while 2 becomes 3, which is due and resets to 0. A stored 5 with limit 2 is due as
    // well, so a count already past the limit does not get stuck.
    std::vector<Case> cases = {
        {"3", 0, 1, false},    {"3", 1, 2, false}, {"3", 2, 0, true}, {"1", 0, 0, true},
        {"99", 97, 98, false}, {"2", 5, 0, true},  {"", 2, 0, true},  // no tenth line: 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + c.limit + ", stored " + std::to_string(c.stored));
        // The manager of the previous case still holds the old limit. It is destroyed, and a frame
        // is run, before ready_record supplies the new one.
        if (AppDataManager* old = AppDataManager::Instance()) engine.destroy(old->object());
        run_frames(engine, 1);
        ListFile l = list;
        if (!c.limit.empty()) l.more = {c.limit};
        ready_record(l);
        engine.save().set_int("videoCounter", c.stored);
        start();
        EXPECT_EQ(counter(), c.after);
        EXPECT_EQ(panel_shown(), c.due);
        // Lets a due film finish, so that it is not still playing when the next case starts.
        if (panel_shown()) {
            ASSERT_TRUE(run_to_end());
        }
    }
}

TEST_F(VideoPromoTest, ADueVideoThatIsNotWantedStillResetsTheCounter) {
    list.videoVisible = "0";
    ready_record(list);
    // One below the limit of three, so this start is due. Being due clears the counter even though
    // the list switches the video off.
    engine.save().set_int("videoCounter", 2);
    start();
    EXPECT_EQ(counter(), 0);
    EXPECT_FALSE(panel_shown());
    EXPECT_EQ(server.hits("/promo.mp4") + server.hits("/icon.png"), 0);
}

TEST_F(VideoPromoTest, ARecordThatNeverGetsReadyLeavesTheCounterAfterFiveSeconds) {
    engine.save().set_int("videoCounter", 1);
    record({"", "", ""});
    // Wired by hand instead of through start(), which would run on until the routines had ended
    // and so miss the moment just before the time-out.
    SceneObject& panel = engine.create_object("VideoPanel");
    SceneObject& loading = engine.create_object("Loading");
    loading.set_active(false);
    auto& v = engine.create_object("PromoVideo").add_component<YouTubeStreamPlayer>();
    v.videopanel = panel;
    v.loadingPanel = loading;
    for (int i = 0; i < 290; ++i) engine.frame(1.0 / 60);  // 4.83 s
    EXPECT_TRUE(loading.active_in_hierarchy());
    EXPECT_TRUE(panel.active_in_hierarchy());
    for (int i = 0; i < 20; ++i) engine.frame(1.0 / 60);  // 5.17 s
    EXPECT_FALSE(loading.active_in_hierarchy());
    EXPECT_FALSE(panel.active_in_hierarchy());
    // The start is not counted, because the limit is unknown without a ready record.
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(engine.routine_count(), 0u);
}

TEST_F(VideoPromoTest, AStoredCopyOfTheSameAddressPlaysWithoutADownload) {
    // Reuse needs both halves: the film on disk and the saved address it came from, equal to the
    // one in the list.
    write_file(local, clip);
    engine.save().set_string("videoURL", list.video);
    // A limit of one makes the very first start due, here and in the tests below.
    list.more = {"1"};
    ready_record(list);
    start();
    ASSERT_TRUE(panel_shown());
    EXPECT_EQ(player().url, local);
    EXPECT_EQ(server.hits("/promo.mp4"), 0);
    EXPECT_FALSE(logged("Video indirilemedi"));
    ASSERT_TRUE(run_until(engine, [&] { return player().isPlaying(); }));
    ASSERT_TRUE(run_to_end());
}

TEST_F(VideoPromoTest, ANewAddressIsDownloadedAgainWhileItsDownloadRuns) {
    ClipShape longer;
    // A different length gives the old film different bytes, so comparing files tells the two
    // apart.
    longer.frames = 14;
    std::string old_clip = make_clip(dir.file("old.mp4"), longer);
    write_file(local, old_clip);
    engine.save().set_string("videoURL", "http://videos.example/old.mp4");
    server.answer("/promo.mp4", HttpAnswer{200, "video/mp4", clip, 300});
    list.more = {"1"};
    ready_record(list);

    // Collected during the frames, since the loading panel is hidden again by the time start()
    // returns. One sighting is enough, and later frames cannot undo it.
    bool loading_while_downloading = false;
    start([&] {
        // The request is out and the old copy is still there: the download is running.
        if (server.hits("/promo.mp4") == 1 && read_file(local) == old_clip)
            loading_while_downloading = loading_while_downloading || loading_shown();
    });
    EXPECT_TRUE(loading_while_downloading);
    EXPECT_FALSE(loading_shown());
    ASSERT_TRUE(panel_shown());
    EXPECT_EQ(server.hits("/promo.mp4", "GET"), 1);
    EXPECT_EQ(read_file(local), clip);
    EXPECT_EQ(engine.save().get_string("videoURL"), list.video);
    EXPECT_EQ(player().url, local);
    ASSERT_TRUE(run_to_end());
}

TEST_F(VideoPromoTest, AFailedDownloadStreamsTheAddressAndKeepsTheOldCopy) {
    std::string old_clip = "an older film";
    write_file(local, old_clip);
    engine.save().set_string("videoURL", "http://videos.example/old.mp4");
    WebLimits small;
    small.max_body_bytes = 200;  // the file cannot be downloaded, but it can still be streamed
    web_client().set_limits(small);
    list.more = {"1"};
    ready_record(list);
    start();
    ASSERT_TRUE(panel_shown());
    EXPECT_TRUE(logged("Video indirilemedi, linkten oynatılıyor..."));
    EXPECT_EQ(player().url, list.video);
    EXPECT_EQ(read_file(local), old_clip);
    // The old address stays with the old film. If the new one were saved here, a later start would
    // take the old copy for the new film and play it without a download.
    EXPECT_EQ(engine.save().get_string("videoURL"), "http://videos.example/old.mp4");
    ASSERT_TRUE(run_until(engine, [&] { return player().isPlaying(); }));
    ASSERT_TRUE(run_to_end());
    EXPECT_FALSE(logged("Video: cannot play"));
}

// The list comes from the network: whatever its video address names, no file of this machine is played.
TEST_F(VideoPromoTest, AListAddressThatIsNoWebAddressIsNeverStreamed) {
    // Each form points at a film that exists and could be played, so a refusal comes from the kind
    // of address and not from a missing file.
    for (const std::string& address : {"file://" + dir.file("source.mp4"), dir.file("source.mp4"),
                                       std::string("concat:") + dir.file("source.mp4")}) {
        SCOPED_TRACE(address);
        if (AppDataManager* old = AppDataManager::Instance()) engine.destroy(old->object());
        run_frames(engine, 1);
        // Clears the messages of the previous address, which would otherwise satisfy the check for
        // this one.
        engine.log().clear();
        auto& ears = engine.create_object("Camera").add_component<AudioListener>();
        list.video = address;
        list.more = {"1"};
        ready_record(list);
        start();
        EXPECT_TRUE(logged("Video indirilemedi; link http veya https değil, oynatılmıyor."));
        EXPECT_FALSE(logged("Video indirilemedi, linkten oynatılıyor..."));
        // Leaves time for a preparation begun late to show itself.
        run_frames(engine, 30);
        EXPECT_FALSE(player().isPreparing());
        EXPECT_FALSE(player().isPrepared());
        EXPECT_EQ(player().url, "");
        EXPECT_FALSE(panel_shown());
        EXPECT_FALSE(loading_shown());
        EXPECT_TRUE(ears.enabled());
        EXPECT_EQ(engine.save().get_string("videoURL"), "");
        engine.destroy(ears.object());
    }
}

TEST_F(VideoPromoTest, AFilmThatCannotBePlayedClosesThePanelAndGivesTheSoundBack) {
    auto& ears = engine.create_object("Camera").add_component<AudioListener>();
    // The download itself succeeds, so the failure comes only when the player opens the stored
    // file.
    server.answer("/promo.mp4", 200, "video/mp4", "<html>not a film</html>");
    list.more = {"1"};
    ready_record(list);
    start();
    ASSERT_TRUE(panel_shown());
    // The sound is taken as the panel opens, before it is known whether the film can play, so the
    // failure path has to give it back.
    EXPECT_FALSE(ears.enabled());
    ASSERT_TRUE(run_to_end());
    EXPECT_TRUE(logged("Video: cannot play " + local));
    EXPECT_TRUE(ears.enabled());
    EXPECT_TRUE(video->activeListeners.empty());
}

TEST_F(VideoPromoTest, TheListenersOnBeforeTheVideoAreOnAgainAfterItExactly) {
    auto& on = engine.create_object("Camera").add_component<AudioListener>();
    auto& off = engine.create_object("Spare").add_component<AudioListener>();
    off.set_enabled(false);
    SceneObject& hidden = engine.create_object("HiddenCamera");
    auto& in_hidden = hidden.add_component<AudioListener>();
    hidden.set_active(false);
    auto& goes = engine.create_object("Leaves").add_component<AudioListener>();
    list.more = {"1"};
    ready_record(list);

    start();
    ASSERT_TRUE(panel_shown());
    EXPECT_FALSE(on.enabled());
    EXPECT_FALSE(goes.enabled());
    EXPECT_FALSE(off.enabled());
    EXPECT_TRUE(in_hidden.enabled());  // not live, so not switched off
    EXPECT_EQ(AudioListener::active(), nullptr);
    // Just the two that were live and enabled, on and goes, are remembered for switching on again.
    EXPECT_EQ(video->activeListeners.size(), 2u);
    // One remembered listener disappears during the film; restoring must pass over it and still
    // reach the other.
    engine.destroy(goes.object());
    ASSERT_TRUE(run_to_end());
    EXPECT_TRUE(on.enabled());
    EXPECT_FALSE(off.enabled());
    EXPECT_TRUE(in_hidden.enabled());
    EXPECT_TRUE(video->activeListeners.empty());
}

TEST_F(VideoPromoTest, TheStoreButtonOpensThePageAndClosesTheVideo) {
    auto& ears = engine.create_object("Camera").add_component<AudioListener>();
    list.more = {"1"};
    ready_record(list);
    start();
    ASSERT_TRUE(panel_shown());
    ASSERT_TRUE(run_until(engine, [&] { return player().isPlaying(); }));
    EXPECT_FALSE(ears.enabled());
    // A second handler would open the store page twice on one click.
    ASSERT_EQ(video->openLinkButton->onClick.size(), 1u);
    EXPECT_TRUE(video->openLinkButton->click());
    EXPECT_EQ(opened, std::vector<std::string>{"https://play.example/store?id=coach"});
    // No frame runs between the click and these checks, so the click itself closes the panel,
    // stops the film and restores the sound.
    EXPECT_FALSE(panel_shown());
    EXPECT_FALSE(player().isPlaying());
    EXPECT_TRUE(ears.enabled());
}

TEST_F(VideoPromoTest, WithoutItsIconThePanelStillShows) {
    // The server has no answer set up for this path, so the icon cannot load, yet the film still
    // plays to its end.
    list.videoIcon = server.url("/no-icon.png");
    list.more = {"1"};
    ready_record(list);
    start();
    EXPECT_TRUE(panel_shown());
    EXPECT_EQ(video->icon->texture, "");
    ASSERT_TRUE(run_to_end());
}

}  // namespace
}  // namespace citybus::testing
