/*
 * Passes the rating dialog's button clicks on to ReviewService, which holds the chosen stars and
 * decides whether a click counts. describe gives each handler the name that the service hands to
 * its buttons, so a name changed here has to be changed in ReviewService::open_dialog too.
 */
#include "platform/kits/review/review_dialog.h"

#include "platform/kits/review/review_service.h"

namespace citybus {

CITYBUS_COMPONENT(ReviewDialog);

void ReviewDialog::describe(Describe<ReviewDialog>& d) {
    // Written by ReviewService::choose, not by the star handlers.
    d.field("rating", &ReviewDialog::rating)
        .op("star1", &ReviewDialog::star1)
        .op("star2", &ReviewDialog::star2)
        .op("star3", &ReviewDialog::star3)
        .op("star4", &ReviewDialog::star4)
        .op("star5", &ReviewDialog::star5)
        .op("submit", &ReviewDialog::submit)
        .op("notnow", &ReviewDialog::notnow);
}

void ReviewDialog::star1() { review::ReviewService::get().choose(1); }
void ReviewDialog::star2() { review::ReviewService::get().choose(2); }
void ReviewDialog::star3() { review::ReviewService::get().choose(3); }
void ReviewDialog::star4() { review::ReviewService::get().choose(4); }
void ReviewDialog::star5() { review::ReviewService::get().choose(5); }
void ReviewDialog::submit() { review::ReviewService::get().submit(); }
void ReviewDialog::notnow() { review::ReviewService::get().dismiss(); }

}  // namespace citybus
