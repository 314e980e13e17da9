/*
 * Start schedules the freeze, and FixedUpdate polls the link each physics step until it reports a
 * vehicle attached. The freeze is then lifted and the component destroys itself, so the polling
 * ends as well.
 */
#include "missions/trailer_start.h"

#include "missions/bus_parts.h"
#include "platform/kits/vehicle/trailer_link.h"
#include "platform/physics/rigidbody.h"

namespace citybus {

CITYBUS_COMPONENT(TrailerStart);

void TrailerStart::describe(Describe<TrailerStart>& d) {
    d.field("trailercode", &TrailerStart::trailercode)
        .field("leds", &TrailerStart::leds)
        .op("calistir", &TrailerStart::calistir);
}

void TrailerStart::Start() {
    trailercode = get_component<TrailerLink>();
    if (!trailercode) log_line("TrailerStart: no TrailerLink on " + object().name());
    ScheduleCall("calistir", 3);
}

void TrailerStart::calistir() { hold_body(&object(), RigidbodyConstraints::FreezeAll); }

void TrailerStart::FixedUpdate() {
    // With no TrailerLink this returns on every step, so nothing here lifts the freeze that
    // calistir applies.
    if (!trailercode || !trailercode->attached) return;
    hold_body(&object(), RigidbodyConstraints::None);
    show(leds, false);
    // Going also drops a calistir still pending: a trailer hitched early is never frozen.
    engine().destroy(*this);
}

}  // namespace citybus
