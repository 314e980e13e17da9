#pragma once
// The app store's in-app review flow, as a local store: a manager asks for the review flow and gets,
// a few frames later, review information or an error code; launching the flow with that information
// may show the store's rating dialog (the store decides: it shows at most `dialogsLeft` times a run)
// and completes, later, with no result or an error code. Both are Requests a routine can wait on.
// How the store answers is set on its ReviewStore component (review_store.h).
//
//   auto manager = review::create_manager();
//   auto flow = manager->request_review_flow();
//   co_await wait_for(flow);
//   if (flow->error() == review::ReviewErrorCode::NoError) co_await
//   wait_for(manager->launch_review_flow(flow->info()));

#include <cstdint>
#include <memory>

#include "platform/routine.h"

namespace citybus::review {

// The store's codes.
enum class ReviewErrorCode : int {
    NoError = 0,
    StoreNotFound = -1,
    InvalidRequest = -2,  // a launch with information this store did not give, or gave for another launch
    InternalError = -100,
};
const char* error_name(ReviewErrorCode code);

// What a granted flow request hands over; good for one launch.
struct ReviewInfo {
    uint64_t id = 0;
};

class ReviewFlowRequest : public Request {
public:
    bool done() const override { return m_done; }
    ReviewErrorCode error() const { return m_error; }
    const ReviewInfo& info() const { return m_info; }

private:
    friend class ReviewService;
    bool m_done = false;
    ReviewErrorCode m_error = ReviewErrorCode::NoError;
    ReviewInfo m_info;
};

class LaunchReviewRequest : public Request {
public:
    bool done() const override { return m_done; }
    ReviewErrorCode error() const { return m_error; }

private:
    friend class ReviewService;
    bool m_done = false;
    ReviewErrorCode m_error = ReviewErrorCode::NoError;
};

class ReviewManager {
public:
    std::shared_ptr<ReviewFlowRequest> request_review_flow();
    std::shared_ptr<LaunchReviewRequest> launch_review_flow(const ReviewInfo& info);
};

std::shared_ptr<ReviewManager> create_manager();

}  // namespace citybus::review
