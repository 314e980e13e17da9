/*
 * Polls the trailer link every physics step; while the link is unwired or not attached, the object
 * stays.
 */
#include "missions/attached.h"

#include "platform/kits/vehicle/trailer_link.h"

namespace citybus {

CITYBUS_COMPONENT(attached);

void attached::describe(Describe<attached>& d) { d.field("trailercode", &attached::trailercode); }

void attached::FixedUpdate() {
    if (trailercode && trailercode->attached) engine().destroy(object());
}

}  // namespace citybus
