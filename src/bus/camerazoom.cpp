/*
 * Turns a two-finger pinch into changes of the chase camera's field of view. Start records the
 * camera's minimum and the width between minimum and maximum; FixedUpdate moves the minimum and
 * derives the maximum from that width. The push flags, set and cleared by the paired operations,
 * block zooming while one of them is up.
 */
#include "bus/camerazoom.h"

#include "platform/input/input.h"
#include "platform/kits/vehicle/touch_drag.h"
#include "platform/kits/vehicle/vehicle_camera.h"

namespace citybus {

CITYBUS_COMPONENT(camerazoom);

void camerazoom::describe(Describe<camerazoom>& d) {
    d.field("dragcode", &camerazoom::dragcode)
        .field("CAMCODE", &camerazoom::CAMCODE)
        .field("maxzoom", &camerazoom::maxzoom)
        .field("minzoom", &camerazoom::minzoom)
        .hidden("oneshot", &camerazoom::oneshot)
        .hidden("twoshot", &camerazoom::twoshot)
        .hidden("shotnumber", &camerazoom::shotnumber)
        .field("startminfov", &camerazoom::startminfov)
        .hidden("startmaxfovvalue", &camerazoom::startmaxfovvalue)
        .field("gaspush", &camerazoom::gaspush)
        .field("brakepush", &camerazoom::brakepush)
        .field("handbrakepush", &camerazoom::handbrakepush)
        .field("leftpush", &camerazoom::leftpush)
        .field("rightpsuh", &camerazoom::rightpsuh)
        .field("oneshotbool", &camerazoom::oneshotbool)
        .op("gaspushac", &camerazoom::gaspushac)
        .op("gaspushkapa", &camerazoom::gaspushkapa)
        .op("brakepushac", &camerazoom::brakepushac)
        .op("brakepushkapa", &camerazoom::brakepushkapa)
        .op("handbrakepushac", &camerazoom::handbrakepushac)
        .op("handbrakepushkapa", &camerazoom::handbrakepushkapa)
        .op("leftpushac", &camerazoom::leftpushac)
        .op("leftpushkapa", &camerazoom::leftpushkapa)
        .op("rightpushac", &camerazoom::rightpushac)
        .op("rightpushkapa", &camerazoom::rightpushkapa);
}

void camerazoom::Start() {
    VehicleCamera* c = CAMCODE.get();
    if (!c) {
        log_line("camerazoom: no chase camera wired; pinching does nothing");
        return;
    }
    startminfov = c->tpsMinFov;
    startmaxfovvalue = c->tpsMaxFov - c->tpsMinFov;
}

void camerazoom::FixedUpdate() {
    TouchDrag* drag = dragcode.get();
    // Dropping the baseline here makes the next pinch measure from its own first distance.
    if (!drag || !drag->pressed || gaspush || brakepush || handbrakepush || leftpush || rightpsuh) {
        oneshotbool = false;
        return;
    }
    const std::vector<Touch>& touches = input().touches();
    if (touches.size() != 2) return;
    const Touch& a = touches[0];
    const Touch& b = touches[1];
    VehicleCamera* c = CAMCODE.get();
    if (a.phase == TouchPhase::Moved && b.phase == TouchPhase::Moved && c) {
        // The first step with both fingers moving only sets the baseline: twoshot equals oneshot,
        // so the change is 0. Later steps compare with this same distance, not with the previous
        // step.
        if (!oneshotbool) {
            oneshot = glm::length(a.position - b.position);
            oneshotbool = true;
        }
        twoshot = glm::length(a.position - b.position);
        // Fingers 500 pixels further apart than at the baseline give 2, so the minimum drops by 2
        // on each step in which both move. Fingers closer together give a negative value and widen
        // the view.
        shotnumber = (twoshot - oneshot) / kPixelsPerDegree;
        c->tpsMinFov -= shotnumber;
        c->tpsMaxFov = c->tpsMinFov + startmaxfovvalue;
        // The limits hold the minimum only; the maximum keeps the value just set.
        if (c->tpsMinFov > startminfov + minzoom) c->tpsMinFov = startminfov + minzoom;
        // maxzoom bounds the way down and minzoom the way up: with the defaults 20 and 10, a
        // starting minimum of 40 stays between 20 and 50.
        if (c->tpsMinFov < startminfov - maxzoom) c->tpsMinFov = startminfov - maxzoom;
    }
    if (a.phase == TouchPhase::Ended || b.phase == TouchPhase::Ended) {
        oneshotbool = false;
        shotnumber = 0;
    }
}

}  // namespace citybus
