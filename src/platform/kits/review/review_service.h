#pragma once
// The local store behind the review flow: answers requests after the ReviewStore's number of frames,
// and keeps the rating dialog on screen until the player submits or dismisses it, or its time runs
// out. Stepped by the engine after the frame's Update, so answers reach the game on the main thread.

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/kits/review/review.h"

namespace citybus {
class ReviewStore;
class Button;
}  // namespace citybus

namespace citybus::review {

class ReviewService : public System {
public:
    static ReviewService& get();
    // The store's settings, on its own object that outlives scene loads (made on first use).
    ReviewStore& store();

    void request(std::shared_ptr<ReviewFlowRequest> request);
    void launch(std::shared_ptr<LaunchReviewRequest> launch, const ReviewInfo& info);

    // --- the rating dialog, and the player's hands on it (its buttons, tests) ---
    bool dialog_open() const { return m_dialog_launch != nullptr; }
    void choose(int stars);
    bool submit();   // needs a chosen rating
    bool dismiss();  // "Not now"

    void frame_update(float dt) override;
    int order() const override { return 300; }

private:
    struct PendingFlow {
        int frames_left = 0;
        std::shared_ptr<ReviewFlowRequest> request;
    };
    struct PendingLaunch {
        int frames_left = 0;
        std::shared_ptr<LaunchReviewRequest> launch;
        ReviewInfo info;
    };
    void finish_launch(PendingLaunch& p);
    void open_dialog(std::shared_ptr<LaunchReviewRequest> launch);
    void close_dialog(int stars);
    int answer_frames();

    Ref<ReviewStore> m_store;
    std::vector<PendingFlow> m_flows;
    std::vector<PendingLaunch> m_launches;
    std::vector<uint64_t> m_unused_infos;
    uint64_t m_next_info = 1;
    std::shared_ptr<LaunchReviewRequest> m_dialog_launch;
    float m_dialog_left = 0;
    int m_chosen = 0;
    Ref<SceneObject> m_dialog;
    Ref<Button> m_submit;
};

}  // namespace citybus::review
