/*
 * Builds the garage's whole menu in one pass, leaving MenuManager with the widgets it drives and
 * GarageUi with those that other code reaches for. A press runs the operations bound to the button
 * by name: first the menu's, then, on a tab, the open() of a GaragePage, which swaps the panels.
 * The level list and the shop bar take up the same place, as do the right-hand panels, so they
 * rely on the pages to show one set at a time. Pages are built last because each needs the full
 * list of panels and tabs.
 */
#include "scenes/garage_ui.h"

#include <string>

#include "garage/carselectgrid.h"
#include "garage/level_lock.h"
#include "garage/scrollzero.h"
#include "garage/scroolbarzero.h"
#include "garage/spoilerselectgrid.h"
#include "garage/swipe_menu.h"
#include "garage/wheelselectgrid.h"
#include "platform/kits/vehicle/touch_drag.h"
#include "scenes/buses/bus_tuning.h"
#include "scenes/garage_item_name.h"
#include "scenes/panel_switch.h"
#include "scenes/ui_kit.h"

namespace citybus {

namespace {

const Color kInk{0.1f, 0.12f, 0.16f, 1};
const Color kGo{0.2f, 0.66f, 0.34f, 1};
const Color kStop{0.82f, 0.24f, 0.2f, 1};
const Color kMuted{0.78f, 0.82f, 0.88f, 1};
const Color kTab{0.18f, 0.22f, 0.3f, 1};
const Color kDark{0.05f, 0.06f, 0.08f, 0.9f};
// White at 35 percent, so grid items look faded until they take the menu's selection colour.
const Color kGridIdle{1, 1, 1, 0.35f};

const char* const kBusNames[] = {"CITY BUS", "ARTICULATED", "MIDI BUS", "DOUBLE-DECKER", "COACH"};
// The position in the list is the item's number, and the same number picks its icon, so an entry
// put in the middle would rename every later item. The lengths of these three lists are repeated
// as plain numbers where the grids and browse rows are made.
const char* const kRimNames[] = {"STEEL", "BLACK STEEL", "CHROME", "GOLD SPOKES", "RED",
                                 "BLUE",  "BRONZE",      "WHITE",  "GUNMETAL",    "GOLD"};
const char* const kSpoilerNames[] = {"NO SPOILER", "LIP", "WING", "TALL WING", "TWIN WING", "DEFLECTOR"};

// Level list: cards on a strip, the one at the bar's position centred in the view.
constexpr float kViewWidth = 976, kViewHeight = 128;
// One card and one gap make a step of 168 along the strip.
constexpr float kCardWidth = 150, kCardHeight = 100, kCardGap = 18;

// Lets clicks pass through a picture to the control under it. It hands back the same image, so it
// can be wrapped round the call that makes one.
Image& decor(Image& image) {
    image.raycastTarget = false;
    return image;
}

// Finds the caption by the child's name, Text, so it no longer works on a button whose caption has
// been renamed.
Text& caption(Button& b) { return *b.object().find_child("Text")->get_component<Text>(); }
Image& background(Button& b) { return *b.get_component<Image>(); }

SceneObject& panel(SceneObject& parent, const std::string& name, const char* anchor, float x, float y,
                   float w, float h, Color color = ui::kPanel) {
    return ui::image(parent, name, anchor, x, y, w, h, color, "rounded").object();
}

Text& heading(SceneObject& parent, const std::string& text, float x = 18, float y = 10, float w = 400) {
    return ui::text(parent, "Title", text, "tl", x, y, w, 34, 26, ui::kAccent, "left");
}

// A white option the menu tints to show the chosen one.
Button& option(SceneObject& parent, const std::string& name, const std::string& label, float x, float y) {
    Button& b = ui::button(parent, name, label, "tl", x, y, 110, 50, Color::white(), 22);
    caption(b).color = kInk;
    return b;
}

// The holder carries the switch and the target is what it acts on; they may be the same object.
PanelSwitch& switcher(SceneObject& holder, SceneObject& target) {
    auto& s = holder.add_component<PanelSwitch>();
    s.target = target;
    return s;
}

// Keeps the order of the list, which matters on the tabs, where the page is opened after the
// menu's operations.
void bind_all(Button& b, Component& target, std::initializer_list<const char*> ops) {
    for (const char* op : ops) b.bind(target, op);
}

}  // namespace

// Needs the showroom built already, as it reads the buses' paint and the purchase lights. It
// appends to the menu's lists of levels, pickers and icons, so a second call with the same menu
// would double them.
GarageUi build_garage_ui(MenuManager& menu, const GarageShowroom& room) {
    GarageUi out;
    SceneObject& canvas = ui::canvas("GarageCanvas");
    out.canvas = canvas;

    // Behind everything: dragging the showroom turns the camera round the bus.
    auto& drag = canvas.add_component<TouchDrag>();
    // Fully clear, but still an image that the pointer can hit. It must stay the first child made
    // on the canvas, so that every panel added later lies over it and takes its own clicks.
    Image& area = ui::image(canvas, "DragArea", "fill", 0, 0, 0, 0, {0, 0, 0, 0});
    Button& dragger = area.object().add_component<Button>();
    dragger.onDown.push_back({Ref<Component>(drag), "pointerDown"});
    dragger.onUp.push_back({Ref<Component>(drag), "pointerUp"});

    // --- top bar: title, wallet, settings ---
    SceneObject& top = ui::rect(canvas, "TopBar", "fill", 0, 0, 0, 0);
    // The parent fills the canvas and has no image. It is there as a group, so that the purchase
    // display can hide the title, wallet and settings button through one entry.
    ui::text(top, "Title", "CITY BUS", "tl", 24, 14, 236, 44, 40, ui::kAccent, "left");
    ui::text(top, "Subtitle", "GARAGE", "tl", 26, 58, 236, 26, 20, kMuted, "left");
    SceneObject& wallet = panel(top, "Wallet", "tr", 16, 16, 236, 56);
    decor(ui::image(wallet, "Coin", "l", 12, 0, 36, 36, ui::kAccent, "coin"));
    Text& money = ui::text(wallet, "MoneyTex", "0", "r", 16, 0, 170, 44, 32, Color::white(), "right");
    menu.MoneyTex = money;
    Button& settings = ui::button(top, "SettingsButton", "", "tr", 264, 16, 56, 56, kTab);
    background(settings).sprite = "rounded";
    decor(ui::image(settings.object(), "Gear", "c", 0, 0, 36, 36, Color::white(), "gear"));
    out.settings = settings;

    // --- side panel: the tabs and the social links ---
    SceneObject& side = panel(canvas, "SidePanel", "tl", 16, 96, 240, 608);
    // Makes one row of the side panel. Rows are 64 apart, so row 0 starts at 12 and row 5 at 332,
    // ending at 386. The space from there to the social row is where the rewarded advert button
    // goes, which is on another canvas and is placed by fixed numbers; a seventh tab would run
    // under it.
    auto tab = [&](const std::string& name, const std::string& label, int row) -> Button& {
        Button& b =
            ui::button(side, name, label, "tl", 12, 12 + 64.0f * static_cast<float>(row), 216, 54, kTab, 24);
        background(b).sprite = "rounded";
        caption(b).alignment = "left";
        caption(b).object().get_component<RectTransform>()->anchoredPosition.x = 18;
        return b;
    };
    Button& play = tab("PlayTab", "PLAY", 0);
    Button& bus = tab("BusTab", "BUS", 1);
    Button& rims = tab("RimsTab", "RIMS", 2);
    Button& spoiler = tab("SpoilerTab", "SPOILER", 3);
    Button& paint = tab("PaintTab", "PAINT", 4);
    Button& companion = tab("CompanionTab", "", 5);
    out.play = play;
    out.bus = bus;
    out.rims = rims;
    out.spoiler = spoiler;
    out.paint = paint;
    out.companion = companion;
    Image& rim_tab_icon =
        decor(ui::image(rims.object(), "Icon", "r", 12, 0, 38, 38, Color::white(), rim_icon(0)));
    Image& spoiler_tab_icon =
        decor(ui::image(spoiler.object(), "Icon", "r", 12, 0, 38, 38, Color::white(), spoiler_icon(0)));
    // The companion's button: its caption, or its price for a few seconds after a press.
    Text& normal_caption = caption(companion);
    normal_caption.text = "COMPANION";
    // From here caption(companion) would find no child named Text, so the reference taken above is
    // the one to use.
    normal_caption.object().set_name("partnertex");
    // The text comes from the menu's own price constant, so the label follows a change of price.
    // It fills the button, over the normal caption, and starts off; the menu is given both objects
    // to swap them.
    Text& price_caption =
        ui::text(companion.object(), "partnercointex", std::to_string(MenuManager::kCompanionPrice) + " $",
                 "fill", 0, 0, 0, 0, 26, ui::kAccent);
    price_caption.object().set_active(false);
    decor(ui::image(companion.object(), "Icon", "r", 12, 0, 30, 38, {1, 0.6f, 0.75f, 1}, "circle"));
    // This button opens no page, which is why it is missing from the list of tabs further down.
    companion.bind(menu, "girlbuy");
    menu.partnertex = normal_caption.object();
    menu.partnercointex = price_caption.object();

    ui::text(side, "FollowUs", "FOLLOW US", "bl", 14, 64, 212, 26, 20, kMuted, "left");
    struct Social {
        const char* name;
        const char* label;
        const char* op;
        Color color;
    };
    const Social socials[] = {{"MakerWebsite", "WEB", "website", {0.3f, 0.36f, 0.46f, 1}},
                              {"MakerInstagram", "IG", "instagram", {0.76f, 0.2f, 0.55f, 1}},
                              {"MakerYouTube", "YT", "youtube", {0.82f, 0.12f, 0.12f, 1}},
                              {"MakerTikTok", "TT", "tiktok", {0.12f, 0.12f, 0.14f, 1}},
                              {"MakerTelegram", "TG", "telegram", {0.16f, 0.6f, 0.86f, 1}}};
    // Matched to the table above by position, so both must keep the same order and the same length
    // of five.
    Ref<Button>* social_out[] = {&out.website, &out.instagram, &out.youtube, &out.tiktok, &out.telegram};
    // Buttons 40 wide on a step of 44 start at 12 and end at 12 + 176 + 40 = 228, leaving the same
    // 12 at the right of the 240 wide panel.
    for (int k = 0; k < 5; ++k) {
        Button& b = ui::button(side, socials[k].name, socials[k].label, "bl",
                               12 + 44.0f * static_cast<float>(k), 14, 40, 40, socials[k].color, 16);
        background(b).sprite = "rounded";
        b.bind(menu, socials[k].op);
        *social_out[k] = b;
    }

    // --- the level list, a swipe list of level cards ---
    SceneObject& levels = panel(canvas, "LevelPage", "br", 16, 16, 992, 200);
    heading(levels, "SELECT LEVEL");
    SceneObject& view = ui::rect(levels, "LevelView", "tl", 8, 44, kViewWidth, kViewHeight);
    // Cuts the strip off at the view's edges; without it the cards would spread across the screen,
    // as the strip is over four times as wide as the view.
    view.add_component<Mask>();
    // Empty space at both ends lets the first and last cards reach the middle of the view. Here
    // pad is (976 - 150) / 2 = 413, and the strip is 826 + 3000 + 342 = 4168 wide.
    const float pad = (kViewWidth - kCardWidth) / 2;
    const float strip = 2 * pad + 20 * kCardWidth + 19 * kCardGap;
    SceneObject& list = ui::rect(view, "LevelList", "tl", 0, 0, strip, kViewHeight);
    SceneObject& bar_object = ui::rect(levels, "LevelScroll", "b", 0, 10, 560, 16);
    Scrollbar& bar = bar_object.add_component<Scrollbar>();
    bar_object.add_component<Scroolbarzero>().scrol = bar;
    auto& scroller = view.add_component<ScrollRect>();
    scroller.content = list;
    // The scroll view and the swipe component use the same bar, so its value is the one shared
    // position of the list. The scroll view takes the Scrollbar component and the swipe takes the
    // object that holds it.
    scroller.scrollbar = bar;
    auto& swipe = list.add_component<swipeMenu>();
    swipe.scrollbar = bar_object;
    levels.add_component<scrollzero>().startpos = list;
    out.levelscroll = bar;
    out.levellist = list;
    // How a locked level opens, for a few seconds after its padlock is clicked.
    Text& lock_hint = ui::text(levels, "LockHint", "", "tl", 240, 10, 736, 34, 20, Color::white(), "left");
    lock_hint.object().set_active(false);
    for (int k = 0; k < 20; ++k) {
        // Measured from the strip's left end: 488 for the first card, which is half the view, and
        // 3680 for the last, which is 488 short of the strip's end. The button is placed from the
        // strip's middle, so half of 4168 comes off and the cards run from -1596 to 1596. The list
        // can scroll 4168 - 976 = 3192, or 19 steps of 168, so each card is 1/19 of the bar from
        // the next.
        const float centre = pad + kCardWidth / 2 + static_cast<float>(k) * (kCardWidth + kCardGap);
        Button& card = ui::button(list, "Level" + std::to_string(k + 1), std::to_string(k + 1), "c",
                                  centre - strip / 2, 0, kCardWidth, kCardHeight, ui::kButton, 44);
        background(card).sprite = "rounded";
        // Operation names count from 1, as the labels do: card 0 runs level1ac and card 19 runs
        // level20ac.
        card.bind(menu, "level" + std::to_string(k + 1) + "ac");
        caption(card).object().get_component<RectTransform>()->anchoredPosition.y = 10;
        ui::text(card.object(), "Label", "LEVEL", "t", 0, 6, kCardWidth, 24, 18, kMuted);
        Image& mark =
            ui::image(card.object(), "Completed", "tr", 6, 6, 26, 26, {0.2f, 0.85f, 0.3f, 1}, "check");
        mark.object().set_active(false);
        // Over the whole card while it is locked: a padlock in its corner, and a click says why.
        Image& cover = ui::image(card.object(), "Lock", "fill", 0, 0, 0, 0, {0, 0, 0, 0});
        decor(ui::image(cover.object(), "Padlock", "tl", 8, 8, 26, 30, Color::white(), "lock"));
        // Sits on the card and not on the cover, because the cover is what gets switched off. All
        // twenty locks are given the same hint line.
        auto& lock = card.object().add_component<LevelLock>();
        lock.card = card;
        lock.level = k + 1;
        lock.lockicon = cover.object();
        lock.hint = lock_hint;
        // The cover has a button of its own, so while it is on, a click lands there and runs tell
        // instead of starting the level beneath.
        cover.object().add_component<Button>().bind(lock, "tell");
        cover.object().set_active(false);
        card.object().set_local_scale({0.8f, 0.8f, 0});
        // Both lists grow together, so index k means level k + 1 in each of them.
        menu.levels.push_back(card);
        menu.levelcompleted.push_back(mark.object());
    }

    // --- the shop bar ---
    SceneObject& shop = panel(canvas, "ShopBar", "br", 16, 16, 992, 200);
    // Makes a row of small pictures for one kind of item and returns the row with its images in
    // item order. Here cell is the height and w the width of a picture, with 8 between them, so
    // the ten rims take 10 * 52 = 520. The last argument is a function from item number to sprite
    // name, which lets the buses share one picture while rims and spoilers each have their own.
    auto grid_row = [&](const char* name, int count, float cell, float w, auto sprite) {
        SceneObject& row = ui::rect(shop, name, "tl", 16, 12, count * (w + 8), cell);
        std::vector<Ref<Image>> images;
        for (int i = 0; i < count; ++i) {
            Image& img = decor(ui::image(row, "Item" + std::to_string(i), "tl",
                                         static_cast<float>(i) * (w + 8), 0, w, cell, kGridIdle, sprite(i)));
            images.push_back(img);
        }
        return std::pair<SceneObject*, std::vector<Ref<Image>>>(&row, images);
    };
    auto [bus_grid, bus_images] = grid_row("BusGrid", 5, 44, 70, [](int) { return std::string("bus"); });
    auto [rim_grid, rim_images] = grid_row("RimGrid", 10, 44, 44, rim_icon);
    auto [spoiler_grid, spoiler_images] = grid_row("SpoilerGrid", 6, 44, 44, spoiler_icon);
    // Written for any grid type with these three fields, since the three components have no common
    // base used here. The images must be in item order for the tint to fall on the right one.
    auto grid_tint = [](auto& grid, std::vector<Ref<Image>> images) {
        grid.gridimages = std::move(images);
        grid.startcolor = kGridIdle;
        grid.nextcolor = MenuManager::kSelected;
    };
    grid_tint(bus_grid->add_component<carselectgrid>(), bus_images);
    grid_tint(rim_grid->add_component<wheelselectgrid>(), rim_images);
    grid_tint(spoiler_grid->add_component<spoilerselectgrid>(), spoiler_images);

    // Browse: back, the item's name (and icon), next.
    auto browse = [&](const char* name, const char* title, int kind, auto names, size_t count,
                      const char* back_op, const char* next_op, Ref<Button>& back_out,
                      Ref<Button>& next_out) -> SceneObject& {
        // The parts fill the row exactly: 72 for a button, 8, 300 for the plate, 8, and 72 again
        // make 460. The buttons only call the menu; the name is kept up by the component added
        // below, which is told by kind whether it follows the bus (0), the rims (1) or the spoiler
        // (2).
        SceneObject& row = ui::rect(shop, name, "tl", 16, 76, 460, 72);
        Button& back = ui::button(row, "Back", "<", "tl", 0, 0, 72, 72, kTab, 40);
        Button& next = ui::button(row, "Next", ">", "tl", 388, 0, 72, 72, kTab, 40);
        background(back).sprite = background(next).sprite = "rounded";
        back.bind(menu, back_op);
        next.bind(menu, next_op);
        back_out = back;
        next_out = next;
        SceneObject& plate = panel(row, "Name", "tl", 80, 0, 300, 72, kDark);
        ui::text(plate, "Kind", title, "t", 0, 6, 280, 22, 16, kMuted);
        Text& label = ui::text(plate, "Item", names[0], "b", 0, 8, 280, 36, 26);
        auto& namer = row.add_component<GarageItemName>();
        namer.menu = menu;
        namer.kind = kind;
        // The names arrive as a bare pointer, which has lost its length, so count must not exceed
        // the array's size.
        for (size_t i = 0; i < count; ++i) namer.names.push_back(names[i]);
        namer.label = label;
        return row;
    };
    SceneObject& bus_browse =
        browse("BusBrowse", "BUS", 0, kBusNames, 5, "carback", "carnext", out.carback, out.carnext);
    SceneObject& rim_browse = browse("RimBrowse", "RIM SET", 1, kRimNames, 10, "wheelback", "wheelnext",
                                     out.wheelback, out.wheelnext);
    SceneObject& spoiler_browse = browse("SpoilerBrowse", "SPOILER", 2, kSpoilerNames, 6, "spoilerback",
                                         "spoilernext", out.spoilerback, out.spoilernext);
    // Goes inside the name plate, so it is shown and hidden with the browse row.
    Image& rim_bar_icon = decor(
        ui::image(*rim_browse.find_child("Name"), "Icon", "l", 10, 0, 44, 44, Color::white(), rim_icon(0)));
    Image& spoiler_bar_icon = decor(ui::image(*spoiler_browse.find_child("Name"), "Icon", "l", 10, 0, 44, 44,
                                              Color::white(), spoiler_icon(0)));

    // Owned items show the select button; once chosen, neither it nor the lock: the badge shows.
    SceneObject& badge = panel(shop, "InUse", "tr", 16, 76, 300, 72, kDark);
    decor(ui::image(badge, "Tick", "l", 16, 0, 40, 40, kGo, "check"));
    ui::text(badge, "Text", "IN USE", "c", 20, 0, 200, 40, 28, kGo);
    Button& select = ui::button(shop, "Select", "SELECT", "tr", 16, 76, 300, 72, kGo, 30);
    background(select).sprite = "rounded";
    select.bind(menu, "selectbtn");
    out.select = select;
    SceneObject& lock = panel(shop, "Lock", "tr", 16, 68, 440, 88, kDark);
    decor(ui::image(lock, "Padlock", "l", 14, 0, 44, 52, kMuted, "lock"));
    Text& price = ui::text(lock, "PriceTex", "0 $", "l", 70, 0, 200, 60, 34, ui::kAccent, "left");
    Button& buy = ui::button(lock, "Buy", "BUY", "r", 12, 0, 150, 64, kGo, 30);
    background(buy).sprite = "rounded";
    buy.bind(menu, "buybtn");
    out.buy = buy;
    lock.set_active(false);
    // Sits on the shop bar, as it has to switch the badge itself. The badge and the select button
    // share one place, and the lock panel covers that place and more, so the badge may show only
    // when both are off.
    auto& badge_switch = shop.add_component<ShowWhenNone>();
    badge_switch.target = badge;
    badge_switch.covers = {select.object(), lock};

    // --- right-hand panels: statistics, paint, settings ---
    SceneObject& stats = panel(canvas, "StatsPanel", "tr", 16, 96, 320, 190);
    heading(stats, "STATS");
    // The pointer to a field lets one loop make each slider and store it straight in the menu.
    struct Bar {
        const char* label;
        float max;
        Ref<Slider>* field;
    };
    // The values have very different scales, so each bar gets its own full mark: 12 fills the
    // steering bar but would hardly show on the brakes bar, which goes up to 10000.
    const Bar bars[] = {{"ENGINE", 2000, &menu.speedslider},
                        {"BRAKES", 10000, &menu.brakeslider},
                        {"STEERING", 12, &menu.steerangleslider}};
    for (int k = 0; k < 3; ++k) {
        const float y = 50 + 44.0f * static_cast<float>(k);
        ui::text(stats, std::string(bars[k].label) + "Label", bars[k].label, "tl", 18, y, 110, 30, 20, kMuted,
                 "left");
        SceneObject& s = ui::rect(stats, bars[k].label, "tl", 128, y + 4, 170, 22);
        auto& slider = s.add_component<Slider>();
        slider.maxValue = bars[k].max;
        *bars[k].field = slider;
    }
    // The bars only show; a clear cover keeps the pointer off them.
    ui::image(stats, "Cover", "fill", 0, 0, 0, 0, {0, 0, 0, 0});

    SceneObject& paint_panel = panel(canvas, "PaintPanel", "tr", 16, 96, 320, 360);
    heading(paint_panel, "PAINT");
    // One picker per bus, each tied to that bus's paint material and all in the same place. Only
    // the one for bus 0 starts on, as with the models in the showroom. They are stored in the
    // order of room.buses, so an index into colorpicks fits the bus of that number.
    for (const BusParts& b : room.buses) {
        SceneObject& holder =
            ui::rect(paint_panel, "ColorPick" + std::to_string(b.number), "tl", 20, 56, 280, 280);
        auto& picker = holder.add_component<ColorPicker>();
        picker.targetMaterial = b.paint;
        holder.set_active(b.number == 0);
        menu.colorpicks.push_back(holder);
        out.pickers.push_back(picker);
    }

    SceneObject& settings_panel = panel(canvas, "SettingsPanel", "tr", 16, 96, 520, 440);
    heading(settings_panel, "SETTINGS");
    auto row_label = [&](const char* name, const char* text, float y) {
        ui::text(settings_panel, name, text, "tl", 20, y, 130, 50, 22, kMuted, "left");
    };
    row_label("ControlsLabel", "CONTROLS", 56);
    // In each row of three, options 110 wide at 150, 270 and 390 end at 500, leaving 20 in the 520
    // wide panel.
    Button& arrow = option(settings_panel, "arrow", "Buttons", 150, 56);
    Button& accelo = option(settings_panel, "accelo", "Tilt", 270, 56);
    Button& steer = option(settings_panel, "steer", "Wheel", 390, 56);
    arrow.bind(menu, "opbutton");
    accelo.bind(menu, "opsensor");
    steer.bind(menu, "opsteer");
    row_label("QualityLabel", "QUALITY", 122);
    Button& low = option(settings_panel, "Low", "Low", 150, 122);
    Button& medium = option(settings_panel, "Medium", "Medium", 270, 122);
    Button& high = option(settings_panel, "High", "High", 390, 122);
    low.bind(menu, "lowsec");
    medium.bind(menu, "mediumsec");
    high.bind(menu, "highsec");
    row_label("SoundLabel", "SOUND", 188);
    Button& sound = ui::button(settings_panel, "Sound", "SOUND ON", "tl", 150, 188, 170, 50, kGo, 22);
    sound.bind(menu, "sesac");
    // Covers the whole green button with a red one of the same size, so the menu shows the sound
    // as off by switching one object on. It takes no clicks, so the button below still works in
    // both states.
    Image& off = decor(ui::image(sound.object(), "soundofimage", "fill", 0, 0, 0, 0, kStop));
    ui::text(off.object(), "Text", "SOUND OFF", "fill", 0, 0, 0, 0, 22);
    off.object().set_active(false);
    row_label("PlateLabel", "PLATE", 254);
    Image& field_bg =
        ui::image(settings_panel, "PlateInput", "tl", 150, 254, 230, 50, {0.95f, 0.95f, 0.93f, 1});
    InputField& field = field_bg.object().add_component<InputField>();
    field.characterLimit = 10;
    // The plate is handed over when editing ends, not at each key. The result is shown in a label
    // of its own below the field, which the menu also holds.
    field.onEndEdit.push_back({Ref<Component>(menu), "plakayaz"});
    ui::text(settings_panel, "PlateHint", "type, then Enter", "tl", 390, 254, 120, 50, 16, kMuted, "left");
    SceneObject& shown = panel(settings_panel, "PlateShown", "tl", 150, 316, 230, 44, Color::white());
    Text& plate_label = ui::text(shown, "menuplaka", "", "fill", 0, 0, 0, 0, 26, kInk);
    Button& close = ui::button(settings_panel, "SettingsClose", "CLOSE", "b", 0, 20, 200, 52);
    background(close).sprite = "rounded";
    out.settingsclose = close;
    // The menu gets the backgrounds, as it only tints the chosen option, while GarageUi gets the
    // buttons themselves.
    menu.arrow = background(arrow);
    menu.accelo = background(accelo);
    menu.steer = background(steer);
    menu.Low = background(low);
    menu.Medium = background(medium);
    menu.High = background(high);
    menu.soundofimage = off.object();
    menu.platetex = field;
    menu.menuplaka = plate_label;
    out.arrow = arrow;
    out.accelo = accelo;
    out.steer = steer;
    out.low = low;
    out.medium = medium;
    out.high = high;
    out.sound = sound;
    out.plate = field;

    // --- over everything: not enough money, the purchase banner ---
    SceneObject& broke = ui::canvas("NotEnoughMoney", 30);
    broke.add_component<UiOverlay>();
    ui::image(broke, "Dim", "fill", 0, 0, 0, 0, {0, 0, 0, 0.55f});
    SceneObject& broke_panel = panel(broke, "Panel", "c", 0, 0, 520, 250);
    ui::text(broke_panel, "Title", "NOT ENOUGH MONEY", "t", 0, 24, 480, 48, 36, kStop);
    ui::text(broke_panel, "Body", "Take more jobs to earn the money.", "t", 0, 88, 480, 40, 24, kMuted);
    Button& ok = ui::button(broke_panel, "OK", "OK", "b", 0, 26, 200, 56);
    background(ok).sprite = "rounded";
    // Holder and target are both this canvas, so OK switches off the dimmed background along with
    // the message.
    ok.bind(switcher(broke, broke), "hide");
    broke.set_active(false);
    out.notbuyok = ok;
    menu.notbuycanvas = broke;

    SceneObject& banner_canvas = ui::canvas("PurchaseBanner", 20);
    SceneObject& banner = panel(banner_canvas, "Banner", "t", 0, 110, 560, 104, ui::kAccent);
    ui::text(banner, "Title", "PURCHASED!", "t", 0, 10, 520, 56, 48, kInk);
    ui::text(banner, "Body", "It is yours now. Enjoy the ride!", "b", 0, 10, 520, 30, 22, kInk);
    banner_canvas.set_active(false);

    // --- the shop's wiring ---
    menu.Lock = lock;
    menu.Select = select.object();
    menu.PriceTex = price;
    // Each kind has two icons, one on its tab and one in its browse row, listed together so that
    // the menu can change both when the item changes.
    menu.jantbt = {rim_tab_icon, rim_bar_icon};
    menu.spoilerbt = {spoiler_tab_icon, spoiler_bar_icon};
    // The lists give the menu a sprite name for each item number. They run to the shared counts,
    // while the grids and browse rows above use 10 and 6 written out, so adding an item means
    // changing both.
    for (int i = 0; i < kRimSetCount; ++i) menu.janttex.push_back(rim_icon(i));
    for (int i = 0; i < kSpoilerCount; ++i) menu.spoilertex.push_back(spoiler_icon(i));
    // The lights in the showroom are switched together with the banner, which makes them part of
    // the same display.
    menu.buyitem = {banner_canvas, room.purchase_lights};
    // Hidden while the banner shows; the top bar, side panel and shop bar come back after it.
    menu.notbuyitem = {top, side, shop, stats, paint_panel, settings_panel, levels};

    // --- pages ---
    const std::vector<Ref<SceneObject>> all = {levels,         shop,        bus_browse,    rim_browse,
                                               spoiler_browse, *bus_grid,   *rim_grid,     *spoiler_grid,
                                               stats,          paint_panel, settings_panel};
    // Holds the buttons that open a page, settings among them, so opening one puts the other five
    // back to the plain colour.
    const std::vector<Ref<Image>> tabs = {background(play),    background(bus),   background(rims),
                                          background(spoiler), background(paint), background(settings)};
    // Adds a page to its own tab's object. Whatever is in the full list but not in the page's
    // panels goes to others, so together they cover the list and opening a page settles every
    // panel, whichever page was open before. The bus page, for example, shows 4 of the 11 and
    // hides 7. The browse rows and grids are listed one by one because they share the shop bar,
    // and showing the bar alone would not choose between them.
    auto page = [&](Button& button, std::vector<Ref<SceneObject>> panels) -> GaragePage& {
        auto& p = button.object().add_component<GaragePage>();
        p.panels = std::move(panels);
        for (const Ref<SceneObject>& o : all)
            if (std::find(p.panels.begin(), p.panels.end(), o) == p.panels.end()) p.others.push_back(o);
        p.tab = background(button);
        p.tabs = tabs;
        p.tabcolor = kTab;
        p.opencolor = ui::kButton;
        return p;
    };
    GaragePage& play_page = page(play, {levels});
    GaragePage& bus_page = page(bus, {shop, bus_browse, *bus_grid, stats});
    GaragePage& rims_page = page(rims, {shop, rim_browse, *rim_grid});
    GaragePage& spoiler_page = page(spoiler, {shop, spoiler_browse, *spoiler_grid});
    GaragePage& paint_page = page(paint, {paint_panel});
    GaragePage& settings_page = page(settings, {settings_panel});
    // A page starts from the stored choice of every kind, so a purchase records only what is browsed.
    bind_all(play, menu, {"camkapa", "tuneactives"});
    // The page is bound last on every tab, so its showing and hiding comes after anything the
    // menu's operations have switched.
    play.bind(play_page, "open");
    bind_all(bus, menu, {"camkapa", "tuneactives", "shopcheckcar"});
    bus.bind(bus_page, "open");
    // The rims, spoiler and settings tabs leave out camkapa; these are the three subjects that
    // have a close-up camera in the showroom.
    bind_all(rims, menu, {"tuneactives", "shopcheckwheel"});
    rims.bind(rims_page, "open");
    bind_all(spoiler, menu, {"tuneactives", "shopcheckspoiler"});
    spoiler.bind(spoiler_page, "open");
    bind_all(paint, menu, {"camkapa", "tuneactives"});
    paint.bind(paint_page, "open");
    bind_all(settings, menu, {"tuneactives", "shopcheckplate"});
    settings.bind(settings_page, "open");
    close.bind(menu, "camkapa");
    // Closing the settings opens the play page directly, which also moves the lit colour from the
    // settings button to the PLAY tab.
    close.bind(play_page, "open");
    // Handed out so that a panel made elsewhere can join the pages: it must be added to the panels
    // or the others of all six, or some tab would leave it as it was.
    out.playpage = play_page;
    out.buspage = bus_page;
    out.rimspage = rims_page;
    out.spoilerpage = spoiler_page;
    out.paintpage = paint_page;
    out.settingspage = settings_page;
    // The garage opens on the level list.
    for (const Ref<SceneObject>& o : all) o->set_active(o == levels);
    // No page has been opened yet, so the tab is lit by hand with the same colour that open()
    // would use.
    background(play).color = ui::kButton;
    return out;
}

}  // namespace citybus
