/*
 * Runs the store's review flow in two awaited steps: a request, then a launch that needs the info
 * the request returned. btnbas only starts the routine, and an error in either step is logged and
 * ends in failed.
 */
#include "promotion/r_manager.h"

namespace citybus {

CITYBUS_COMPONENT(RManager);

void RManager::describe(Describe<RManager>& d) {
    d.field("error", &RManager::error).field("ratebtn", &RManager::ratebtn).op("btnbas", &RManager::btnbas);
}

void RManager::btnbas() { start_routine(RequestReviews()); }

void RManager::failed() {
    if (SceneObject* b = ratebtn.get()) b->set_active(false);
    if (SceneObject* e = error.get()) e->set_active(true);
}

Routine RManager::RequestReviews() {
    reviewManager = review::create_manager();
    auto flow = reviewManager->request_review_flow();
    co_await wait_for(flow);
    if (flow->error() != review::ReviewErrorCode::NoError) {
        failed();
        log_line("error");
        co_return;
    }
    reviewInfo = flow->info();
    auto launch = reviewManager->launch_review_flow(*reviewInfo);
    co_await wait_for(launch);
    // Dropped before the error test, so the info is gone on both outcomes.
    reviewInfo.reset();
    if (launch->error() != review::ReviewErrorCode::NoError) {
        log_line("error");
        failed();
    }
}

}  // namespace citybus
