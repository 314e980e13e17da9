#include "scenes/gameplay_ads.h"

#include "promotion/adssay.h"
#include "scenes/ui_kit.h"

namespace citybus {

namespace {

void prepend(Button& button, ReklamControl& control, const char* op) {
    button.onClick.insert(button.onClick.begin(), {Ref<Component>(control), op});
}

}  // namespace

SceneAdverts build_gameplay_ads(GamePlayUi& ui, GameplayFuel& fuel) {
    SceneAdverts out = build_scene_adverts();
    ReklamControl& control = *out.control;

    // The countdown: "Advert in 3", 2, 1, then the interstitial.
    if (SceneObject* panel = ui.adscoming.get()) {
        Image& back = ui::image(*panel, "Background", "fill", 0, 0, 0, 0, ui::kPanel, "rounded");
        back.raycastTarget = false;
        ui::text(*panel, "Label", "Advert in", "l", 20, 0, 220, 60, 28, Color::white(), "left");
        Text& count = ui::text(*panel, "Count", "3", "r", 24, 0, 80, 60, 40, ui::kAccent, "right");
        auto& say = panel->add_component<adssay>();
        say.reklamcode = control;
        say.saytex = count;
    }

    // Double pay: the rewarded advert shows, and the result panel pays the job again itself, so the
    // advert's own reward is skipped (it would pay into the wallet a second time).
    if (Button* twice = ui.doublepay.get()) {
        prepend(*twice, control, "videoac");
        prepend(*twice, control, "skipadtrue");
    }

    // Half a tank for an advert on the empty-tank panel. A double pay before may have left the slot
    // skipping its reward, so this one asks for it.
    if (Button* refill = fuel.fueladvert.get()) {
        refill->bind(control, "skipadfalse");
        refill->bind(control, "fuelvideoac");
    }

    // Between two jobs: an interstitial, if the last one was 30 s or more ago.
    if (Button* next = ui.nextbutton.get()) next->bind(control, "gecisac");

    // A banner over the pause panel; it goes with the panel, whichever way the player leaves.
    if (Button* pause = ui.pausebutton.get()) pause->bind(control, "bannerac");
    for (const Ref<Button>& leave : {ui.resumebutton, ui.pauserestart, ui.pausegarage})
        if (Button* b = leave.get()) prepend(*b, control, "bannerkapat");
    return out;
}

}  // namespace citybus
