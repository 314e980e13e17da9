/*
 * Plays the app store for the review flow: requests and launches wait in two lists with a frame
 * countdown, and frame_update answers those that are due. A granted flow gets an id that is kept
 * until a launch spends it. A launch with a known id may open the rating dialog, and then stays
 * undone until submit, dismiss or the time limit closes it. One dialog is open at a time, and
 * m_dialog_launch marks it. Answers and limits come from the ReviewStore component, which store
 * creates when there is none.
 */
#include "platform/kits/review/review_service.h"

#include <algorithm>

#include "platform/kits/overlay_ui.h"
#include "platform/kits/review/review_dialog.h"
#include "platform/kits/review/review_store.h"

namespace citybus::review {

namespace {

// The store's settings are plain ints; whatever isn't 0, -1 or -2, such as -100 or 7, comes out as
// InternalError.
ReviewErrorCode code_of(int value) {
    switch (value) {
        case 0:
            return ReviewErrorCode::NoError;
        case -1:
            return ReviewErrorCode::StoreNotFound;
        case -2:
            return ReviewErrorCode::InvalidRequest;
        default:
            return ReviewErrorCode::InternalError;
    }
}

const Color kStarOff{0.78f, 0.8f, 0.84f, 1};
const Color kStarOn{1, 0.76f, 0.05f, 1};

}  // namespace

ReviewService& ReviewService::get() { return engine().system<ReviewService>(); }

ReviewStore& ReviewService::store() {
    if (ReviewStore* s = m_store.get(); s && !s->destroying()) return *s;
    Engine& e = engine();
    SceneObject& o = e.create_object("ReviewStore");
    e.dont_destroy_on_load(o);
    if (!o.active_in_hierarchy()) {
        o.set_active(false);
        o.set_active(true);
    }
    ReviewStore& s = o.add_component<ReviewStore>();
    m_store = s;
    return s;
}

// At least one frame, so an answerFrames of 0 still answers in a frame_update and not inside the
// call.
int ReviewService::answer_frames() { return std::max(1, store().answerFrames); }

void ReviewService::request(std::shared_ptr<ReviewFlowRequest> request) {
    if (request) m_flows.push_back({answer_frames(), std::move(request)});
}

void ReviewService::launch(std::shared_ptr<LaunchReviewRequest> launch, const ReviewInfo& info) {
    if (launch) m_launches.push_back({answer_frames(), std::move(launch), info});
}

void ReviewService::finish_launch(PendingLaunch& p) {
    ReviewStore& s = store();
    // Any launch uses the information up, even one that fails.
    auto issued = std::find(m_unused_infos.begin(), m_unused_infos.end(), p.info.id);
    const bool known = issued != m_unused_infos.end();
    if (known) m_unused_infos.erase(issued);
    // A store error wins over an unknown id, yet the id is already spent: with launchError set, a
    // second launch with it would fail even after the error is cleared.
    if (s.launchError != 0) {
        p.launch->m_error = code_of(s.launchError);
    } else if (!known) {
        p.launch->m_error = ReviewErrorCode::InvalidRequest;
    } else {
        // With a dialog already up or dialogsLeft at 0, the launch still completes without an
        // error, only with no dialog.
        if (!m_dialog_launch && s.dialogsLeft > 0) {
            --s.dialogsLeft;
            ++s.dialogs;
            open_dialog(p.launch);
            return;  // done when the dialog closes
        }
        log_line("Review: the store shows no dialog this time");
    }
    p.launch->m_done = true;
}

void ReviewService::open_dialog(std::shared_ptr<LaunchReviewRequest> launch) {
    m_dialog_launch = std::move(launch);
    m_dialog_left = std::max(0.1f, store().dialogSeconds);
    m_chosen = 0;
    SceneObject& root = overlay::canvas("ReviewDialog", 1100);
    auto& dialog = root.add_component<ReviewDialog>();
    overlay::image(root, "Backdrop", "fill", 0, 0, 0, 0, {0, 0, 0, 0.6f});
    SceneObject& card = overlay::image(root, "Card", "c", 0, 0, 620, 330, Color::white(), "rounded").object();
    const Color ink{0.12f, 0.13f, 0.16f, 1};
    overlay::text(card, "Title", "Rate this app", "t", 0, 24, 560, 48, 36, ink);
    overlay::text(card, "Line", "Tell others what you think.", "t", 0, 76, 560, 34, 24,
                  {0.35f, 0.37f, 0.42f, 1});
    const char* ops[] = {"star1", "star2", "star3", "star4", "star5"};
    for (int i = 0; i < 5; ++i) {
        // Five 70-wide stars at steps of 90 start at 95, 185, 275, 365 and 455; the last ends at
        // 525, leaving the same 95 to the card's edge at 620.
        Button& star = overlay::button(card, "Star" + std::to_string(i + 1), std::to_string(i + 1), "tl",
                                       95 + i * 90.0f, 128, 70, 70, kStarOff, dialog, ops[i]);
        star.get_component<Image>()->sprite = "circle";
    }
    overlay::button(card, "NotNow", "Not now", "bl", 40, 28, 220, 62, {0.45f, 0.47f, 0.52f, 1}, dialog,
                    "notnow");
    Button& submit = overlay::button(card, "Submit", "Submit", "br", 40, 28, 220, 62, {0.16f, 0.5f, 0.3f, 1},
                                     dialog, "submit");
    submit.interactable = false;
    m_submit = submit;
    m_dialog = root;
}

void ReviewService::choose(int stars) {
    if (!dialog_open()) return;
    m_chosen = std::clamp(stars, 1, 5);
    if (SceneObject* root = m_dialog.get()) {
        if (auto* d = root->get_component<ReviewDialog>()) d->rating = m_chosen;
        // Choosing 3 lights stars 1 to 3 and turns 4 and 5 off, so a lower second choice also
        // takes effect.
        for (int i = 1; i <= 5; ++i)
            if (SceneObject* star = root->find("Card/Star" + std::to_string(i)))
                if (auto* img = star->get_component<Image>()) img->color = i <= m_chosen ? kStarOn : kStarOff;
    }
    if (Button* b = m_submit.get()) b->interactable = true;
}

bool ReviewService::submit() {
    if (!dialog_open() || m_chosen == 0) return false;
    close_dialog(m_chosen);
    return true;
}

bool ReviewService::dismiss() {
    if (!dialog_open()) return false;
    close_dialog(0);
    return true;
}

void ReviewService::close_dialog(int stars) {
    if (stars > 0) {
        store().rating = stars;
        log_line("Review: rated " + std::to_string(stars) + " of 5");
    } else {
        log_line("Review: the dialog closed without a rating");
    }
    if (SceneObject* d = m_dialog.get()) engine().destroy(*d);
    m_dialog.reset();
    m_submit.reset();
    // Taken out before it is marked done, so the dialog slot is already free when the waiting
    // routine goes on.
    auto launch = std::move(m_dialog_launch);
    m_dialog_launch.reset();
    if (launch) launch->m_done = true;
}

void ReviewService::frame_update(float) {
    for (auto it = m_flows.begin(); it != m_flows.end();) {
        // Counted down before the test: a 1 is answered at the next frame_update, a 3 at the
        // third.
        if (--it->frames_left > 0) {
            ++it;
            continue;
        }
        ReviewFlowRequest& r = *it->request;
        r.m_error = code_of(store().requestError);
        if (r.m_error == ReviewErrorCode::NoError) {
            r.m_info.id = m_next_info++;
            m_unused_infos.push_back(r.m_info.id);
        }
        r.m_done = true;
        it = m_flows.erase(it);
    }
    std::vector<PendingLaunch> due;
    for (auto it = m_launches.begin(); it != m_launches.end();) {
        if (--it->frames_left <= 0) {
            due.push_back(std::move(*it));
            it = m_launches.erase(it);
        } else {
            ++it;
        }
    }
    for (PendingLaunch& p : due) finish_launch(p);
    if (m_dialog_launch) {
        // Unscaled time keeps the limit running while the game's time is slowed or paused. A
        // dialog opened just above already loses this frame's time.
        m_dialog_left -= engine().time().unscaled_delta_time;
        if (m_dialog_left <= 0) close_dialog(0);
    }
}

}  // namespace citybus::review
