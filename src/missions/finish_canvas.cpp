/*
 * Adds money, which MissionSystem sets when a job is chosen, to the saved wallet on each enable,
 * and again on each moneyx2.
 */
#include "missions/finish_canvas.h"

#include "state/level_progress.h"
#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(FinishCanvas);

void FinishCanvas::describe(Describe<FinishCanvas>& d) {
    d.field("money", &FinishCanvas::money)
        .field("moneytex", &FinishCanvas::moneytex)
        .field("totalmoneytex", &FinishCanvas::totalmoneytex)
        .field("adsmonettex", &FinishCanvas::adsmonettex)
        .op("moneyx2", &FinishCanvas::moneyx2);
}

int FinishCanvas::pay_into_wallet() {
    SaveStore& save = engine().save();
    int total = add_clamped(save.get_int(keys::money), money);
    save.set_int(keys::money, total);
    return total;
}

void FinishCanvas::OnEnable() {
    int total = pay_into_wallet();
    if (moneytex) moneytex->text = "+" + std::to_string(money) + " $";
    if (adsmonettex) adsmonettex->text = "+0 $";
    if (totalmoneytex) totalmoneytex->text = std::to_string(total);
    if (auto* progress = engine().find<LevelProgress>()) progress->jobpaid();
}

// With 1000 saved and money at 300, opening leaves 1300 and this call 1600; the text then shows
// +600 $, both payments together.
void FinishCanvas::moneyx2() {
    int total = pay_into_wallet();
    // Widened before doubling, since 2 * money can exceed an int.
    if (adsmonettex) adsmonettex->text = "+" + std::to_string(2 * static_cast<long long>(money)) + " $";
    if (totalmoneytex) totalmoneytex->text = std::to_string(total);
}

}  // namespace citybus
