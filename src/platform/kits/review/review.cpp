/*
 * Fronts ReviewService: a request or launch makes a shared request object, hands it to the service
 * and returns at once, still not done. The service fills it in on a later frame, so a caller waits
 * on it before reading the error or info.
 */
#include "platform/kits/review/review.h"

#include "platform/kits/review/review_service.h"

namespace citybus::review {

const char* error_name(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "no error";
        case ReviewErrorCode::StoreNotFound:
            return "store not found";
        case ReviewErrorCode::InvalidRequest:
            return "invalid request";
        case ReviewErrorCode::InternalError:
            return "internal error";
    }
    // Reached when an int outside the four codes was cast to the enum.
    return "unknown error";
}

std::shared_ptr<ReviewFlowRequest> ReviewManager::request_review_flow() {
    auto r = std::make_shared<ReviewFlowRequest>();
    ReviewService::get().request(r);
    return r;
}

std::shared_ptr<LaunchReviewRequest> ReviewManager::launch_review_flow(const ReviewInfo& info) {
    auto l = std::make_shared<LaunchReviewRequest>();
    ReviewService::get().launch(l, info);
    return l;
}

std::shared_ptr<ReviewManager> create_manager() {
    ReviewService::get().store();  // the store is there from the first manager on
    return std::make_shared<ReviewManager>();
}

}  // namespace citybus::review
