/*
 * Publishes the review store's settings and recorded results under string names through the
 * describe hook, so the fields can be reached by name as well as in code.
 */
#include "platform/kits/review/review_store.h"

namespace citybus {

CITYBUS_COMPONENT(ReviewStore);

void ReviewStore::describe(Describe<ReviewStore>& d) {
    d.field("requestError", &ReviewStore::requestError)
        .field("launchError", &ReviewStore::launchError)
        .field("answerFrames", &ReviewStore::answerFrames)
        .field("dialogSeconds", &ReviewStore::dialogSeconds)
        .field("dialogsLeft", &ReviewStore::dialogsLeft)
        .field("dialogs", &ReviewStore::dialogs)
        .field("rating", &ReviewStore::rating);
}

}  // namespace citybus
