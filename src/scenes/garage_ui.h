#pragma once
// The garage's user interface on the 1280 x 720 reference screen: the top bar with the wallet and
// the settings button; the side panel with the page tabs (play, bus, rims, spoiler, paint, the
// companion's button) and the social links; and on the right the page on show: the level list (a
// swipe list under a scroll bar), the shop bar with its selection grid, browse buttons, select
// button and locked-item display, the bus statistics, the paint panel and the settings. Over them
// the not-enough-money panel and the purchase banner. The builder wires MenuManager's fields and
// binds every button.

#include <vector>

#include "garage/menu_manager.h"
#include "platform/kits/colorpicker/color_picker.h"
#include "scenes/garage_page.h"
#include "scenes/garage_showroom.h"

namespace citybus {

struct GarageUi {
    Ref<SceneObject> canvas;
    // Tabs, in the side panel's order.
    Ref<Button> play, bus, rims, spoiler, paint, companion;
    Ref<Button> settings, settingsclose;
    Ref<GaragePage> playpage, buspage, rimspage, spoilerpage, paintpage, settingspage;
    // The shop bar.
    Ref<Button> carnext, carback, wheelnext, wheelback, spoilernext, spoilerback, select, buy;
    // Settings.
    Ref<Button> arrow, accelo, steer, low, medium, high, sound;
    Ref<InputField> plate;
    Ref<Button> website, instagram, youtube, tiktok, telegram;
    Ref<Button> notbuyok;
    // The level list: the scroll bar and the list whose entries are the level buttons.
    Ref<Scrollbar> levelscroll;
    Ref<SceneObject> levellist;
    std::vector<Ref<ColorPicker>> pickers;  // one per bus
};

GarageUi build_garage_ui(MenuManager& menu, const GarageShowroom& room);

}  // namespace citybus
