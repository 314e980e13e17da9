/*
 * Tests the in-game review flow from request to rating, with a simulated store deciding the
 * outcome. A request is answered after answerFrames frames and yields a ReviewInfo; launching with
 * that takes the same number of frames and then either opens the dialog or ends. An open dialog
 * keeps the launch pending until the player rates, dismisses or ignores it. The tests set the
 * store's fields, run frames by hand and read the results from the request objects, the service
 * and the store.
 */
#include "platform/kits/review/review.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/kits/review/review_dialog.h"
#include "platform/kits/review/review_service.h"
#include "platform/kits/review/review_store.h"
#include "platform/ui/ui.h"

namespace citybus {
namespace {

using namespace review;

class ReviewKit : public ::testing::Test {
public:
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s * 60))); }
    ReviewStore& store() { return ReviewService::get().store(); }
    // Asks for the flow and waits for its answer.
    std::shared_ptr<ReviewFlowRequest> granted_flow(ReviewManager& m) {
        auto flow = m.request_review_flow();
        // The request is answered by now, but possibly with an error, so callers that set
        // requestError get a finished flow without a grant.
        frames(store().answerFrames);
        return flow;
    }

    Engine engine;
};

TEST_F(ReviewKit, RequestThenLaunchShowsTheDialogUntilThePlayerRates) {
    auto manager = create_manager();
    store().answerFrames = 3;
    auto flow = manager->request_review_flow();
    // With answerFrames at 3, two frames are not enough and the third brings the answer.
    frames(2);
    EXPECT_FALSE(flow->done());
    frames(1);
    ASSERT_TRUE(flow->done());
    EXPECT_EQ(flow->error(), ReviewErrorCode::NoError);
    EXPECT_NE(flow->info().id, 0u);

    auto launch = manager->launch_review_flow(flow->info());
    frames(3);
    ASSERT_TRUE(ReviewService::get().dialog_open());
    ReviewDialog* dialog = engine.find<ReviewDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(launch->done()) << "the launch waits for the dialog";
    // Submit takes a rating first.
    SceneObject* submit = dialog->object().find("Card/Submit");
    ASSERT_NE(submit, nullptr);
    EXPECT_FALSE(submit->get_component<Button>()->interactable);
    // The rule is kept twice: the button is off without a rating, and the service itself turns the
    // call down.
    EXPECT_FALSE(ReviewService::get().submit());
    dialog->star4();
    EXPECT_EQ(dialog->rating, 4);
    EXPECT_TRUE(submit->get_component<Button>()->interactable);
    // Calls what the button is wired to, so a broken link between the button and the dialog fails
    // here.
    submit->get_component<Button>()->onClick.front().target->call("submit");
    // The launch finishes inside the submit call, while the dialog object is only expected to be
    // gone a frame later.
    EXPECT_TRUE(launch->done());
    EXPECT_EQ(launch->error(), ReviewErrorCode::NoError);
    EXPECT_EQ(store().rating, 4);
    EXPECT_EQ(store().dialogs, 1);
    frames(1);
    EXPECT_EQ(engine.find<ReviewDialog>(), nullptr);
    EXPECT_TRUE(engine.log().contains("Review: rated 4 of 5"));
}

TEST_F(ReviewKit, TheDialogGoesWithoutARatingWhenDismissedOrLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(ReviewKit&)> act;
    };
    const Case cases[] = {
        {"not now", [](ReviewKit& t) { t.engine.find<ReviewDialog>()->notnow(); }},
        {"left alone",
         [](ReviewKit& t) {
             // The dialog gives up after 10 seconds, or 600 frames: 594 leave it open, and the
             // next 12 close it.
             t.seconds(9.9f);
             EXPECT_TRUE(ReviewService::get().dialog_open());
             t.seconds(0.2f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each dialog uses one up, so the second case would get none without this.
        store().dialogsLeft = 1;
        auto manager = create_manager();
        auto flow = granted_flow(*manager);
        auto launch = manager->launch_review_flow(flow->info());
        frames(store().answerFrames);
        ASSERT_TRUE(ReviewService::get().dialog_open());
        c.act(*this);
        EXPECT_TRUE(launch->done());
        // Leaving without a rating is no error. The caller cannot tell it from a real rating by
        // the code; only the store's rating of 0 shows it.
        EXPECT_EQ(launch->error(), ReviewErrorCode::NoError);
        EXPECT_FALSE(ReviewService::get().dialog_open());
        EXPECT_EQ(store().rating, 0);
    }
}

TEST_F(ReviewKit, FailuresComeBackAsErrorCodes) {
    auto manager = create_manager();
    store().requestError = -1;
    auto refused = granted_flow(*manager);
    ASSERT_TRUE(refused->done());
    EXPECT_EQ(refused->error(), ReviewErrorCode::StoreNotFound);

    // Cleared so that the request succeeds and the failure comes from the launch alone.
    store().requestError = 0;
    store().launchError = -100;
    auto flow = granted_flow(*manager);
    auto launch = manager->launch_review_flow(flow->info());
    frames(store().answerFrames);
    EXPECT_TRUE(launch->done());
    EXPECT_EQ(launch->error(), ReviewErrorCode::InternalError);
    EXPECT_FALSE(ReviewService::get().dialog_open());

    // Information is good for one launch, from this store only.
    store().launchError = 0;
    // Three kinds of bad information: empty, an id that was never handed out, and one already
    // used. The last was spent on the launch that failed above, so a failed launch uses it up as
    // well.
    for (ReviewInfo info : {ReviewInfo{}, ReviewInfo{9999}, flow->info()}) {
        auto bad = manager->launch_review_flow(info);
        frames(store().answerFrames);
        EXPECT_TRUE(bad->done());
        EXPECT_EQ(bad->error(), ReviewErrorCode::InvalidRequest) << info.id;
    }
}

TEST_F(ReviewKit, TheStoreDecidesWhetherADialogShows) {
    auto manager = create_manager();
    store().dialogsLeft = 1;
    auto first = manager->launch_review_flow(granted_flow(*manager)->info());
    frames(store().answerFrames);
    ASSERT_TRUE(ReviewService::get().dialog_open());
    // Closed first, so that the second launch lacks a dialog because none are left and not because
    // one is still open.
    ReviewService::get().dismiss();
    auto second = manager->launch_review_flow(granted_flow(*manager)->info());
    frames(store().answerFrames);
    EXPECT_TRUE(second->done()) << "no dialog: done at once";
    // A launch that shows nothing ends like any other, so the game has to carry on without knowing
    // whether the player saw a dialog.
    EXPECT_EQ(second->error(), ReviewErrorCode::NoError);
    EXPECT_FALSE(ReviewService::get().dialog_open());
    EXPECT_EQ(store().dialogs, 1);
}

}  // namespace
}  // namespace citybus
