/*
 * Ties a slider to the traffic controller's target density and shows the figures as text. Start
 * takes the slider's range and position from the controller, calls SetDensity once to fill in the
 * density text, and begins the routine that refreshes the active count. SetDensity then carries
 * values the other way, from slider to controller. With no controller at the start, the slider is
 * left as it was and the routine does not run.
 */
#include "world/density_controller.h"

#include "platform/kits/traffic/traffic_controller.h"
#include "platform/number_text.h"

namespace citybus {

CITYBUS_COMPONENT(DensityController);

void DensityController::describe(Describe<DensityController>& d) {
    d.field("poolSizeText", &DensityController::poolSizeText)
        .field("densityText", &DensityController::densityText)
        .field("activeText", &DensityController::activeText)
        .field("densitySlider", &DensityController::densitySlider)
        .op("SetDensity", &DensityController::SetDensity);
}

void DensityController::Start() {
    TrafficController* traffic = TrafficController::instance();
    if (!traffic) {
        log_line("DensityController: no traffic controller in the scene");
        return;
    }
    if (poolSizeText) poolSizeText->text = "Cars In Pool: " + std::to_string(traffic->poolSize);
    if (densitySlider) {
        // The range is set before the value, so the target is placed within the pool's size and
        // not within the slider's earlier range.
        densitySlider->maxValue = static_cast<float>(traffic->poolSize);
        densitySlider->set_value(static_cast<float>(traffic->targetDensity));
    }
    SetDensity();
    start_routine(UpdateText());
}

void DensityController::SetDensity() {
    TrafficController* traffic = TrafficController::instance();
    if (!densitySlider || !traffic) return;
    // The cast drops any fraction: a slider at 12.7 gives a target of 12 cars.
    traffic->targetDensity = static_cast<int>(densitySlider->value);
    if (densityText) densityText->text = "Target Density: " + number_text(densitySlider->value);
}

Routine DensityController::UpdateText() {
    for (;;) {
        co_await wait_seconds(1);
        // Looked up again after each wait, because the controller may have changed or gone in the
        // meantime.
        TrafficController* traffic = TrafficController::instance();
        if (activeText && traffic)
            activeText->text = "Cars Active: " + std::to_string(traffic->currentDensity);
    }
}

}  // namespace citybus
