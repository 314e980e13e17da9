#pragma once
#include <memory>
#include <optional>

#include "platform/engine.h"
#include "platform/kits/review/review.h"

namespace citybus {

// Asks the app store for its in-app review; a failed request or launch hides the rate button and
// shows the error object.
class RManager : public Behaviour<RManager> {
public:
    std::shared_ptr<review::ReviewManager> reviewManager;  // made per request
    std::optional<review::ReviewInfo> reviewInfo;          // from the granted request until the launch ends
    Ref<SceneObject> error;
    Ref<SceneObject> ratebtn;

    static void describe(Describe<RManager>& d);
    void btnbas();
    Routine RequestReviews();

private:
    void failed();
};

}  // namespace citybus
