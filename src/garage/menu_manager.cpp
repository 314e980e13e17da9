/*
 * Runs the garage menu: level cards, the shop for buses, rims and spoilers, the companion, the
 * settings and the close-up camera. The save store holds what lasts (money, ownership,
 * preferences), while the select fields hold what is being browsed, which may be neither owned nor
 * stored. A browse step changes an index, shows that item and then runs the page's check, which
 * sets the price and the Select or Lock button that the buy and select buttons rely on.
 * FixedUpdate animates the sliders and camera and rewrites the texts from the save.
 */
#include "garage/menu_manager.h"

#include "garage/maker_links.h"
#include "platform/audio/audio_listener.h"
#include "platform/browser/url_opener.h"
#include "platform/quality.h"
#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(MenuManager);

// The names that this class passes to ScheduleCall, such as "buycamkapa" and "janttexgec", are
// registered here as ops, so a renamed method has to be changed in both places.
void MenuManager::describe(Describe<MenuManager>& d) {
    d.field("levels", &MenuManager::levels)
        .field("levelcompleted", &MenuManager::levelcompleted)
        .field("levelcode", &MenuManager::levelcode)
        .field("cars", &MenuManager::cars)
        .field("colorpicks", &MenuManager::colorpicks)
        .field("car", &MenuManager::car)
        .field("tunescript", &MenuManager::tunescript)
        .field("wheels", &MenuManager::wheels)
        .field("spoilers", &MenuManager::spoilers)
        .field("selectcar", &MenuManager::selectcar)
        .field("selectwheel", &MenuManager::selectwheel)
        .field("selectspoiler", &MenuManager::selectspoiler)
        .field("itemprice", &MenuManager::itemprice)
        .field("Lock", &MenuManager::Lock)
        .field("Select", &MenuManager::Select)
        .field("jantbt", &MenuManager::jantbt)
        .field("spoilerbt", &MenuManager::spoilerbt)
        .field("janttex", &MenuManager::janttex)
        .field("spoilertex", &MenuManager::spoilertex)
        .field("buysound", &MenuManager::buysound)
        .field("buyitem", &MenuManager::buyitem)
        .field("notbuyitem", &MenuManager::notbuyitem)
        .field("notbuycanvas", &MenuManager::notbuycanvas)
        .field("girlgarage", &MenuManager::girlgarage)
        .field("girlmusic", &MenuManager::girlmusic)
        .field("gamemusic", &MenuManager::gamemusic)
        .field("partnertex", &MenuManager::partnertex)
        .field("partnercointex", &MenuManager::partnercointex)
        .field("partnertexactive", &MenuManager::partnertexactive)
        .field("partnertexcount", &MenuManager::partnertexcount)
        .field("arrow", &MenuManager::arrow)
        .field("accelo", &MenuManager::accelo)
        .field("steer", &MenuManager::steer)
        .field("Low", &MenuManager::Low)
        .field("Medium", &MenuManager::Medium)
        .field("High", &MenuManager::High)
        .field("soundofimage", &MenuManager::soundofimage)
        .field("mobil", &MenuManager::mobil)
        .field("platetex", &MenuManager::platetex)
        .field("menuplaka", &MenuManager::menuplaka)
        .field("paraverb", &MenuManager::paraverb)
        .field("camscript", &MenuManager::camscript)
        .field("drivecam", &MenuManager::drivecam)
        .field("spoilercam", &MenuManager::spoilercam)
        .field("wheelcam", &MenuManager::wheelcam)
        .field("platecam", &MenuManager::platecam)
        .field("cams", &MenuManager::cams)
        .field("sliderupdate", &MenuManager::sliderupdate)
        .field("slidercount", &MenuManager::slidercount)
        .field("speedslider", &MenuManager::speedslider)
        .field("brakeslider", &MenuManager::brakeslider)
        .field("steerangleslider", &MenuManager::steerangleslider)
        .field("MoneyTex", &MenuManager::MoneyTex)
        .field("PriceTex", &MenuManager::PriceTex)
        .op("levelkontrol", &MenuManager::levelkontrol)
        .op("levelac", &MenuManager::levelac)
        .op("level1ac", &MenuManager::level1ac)
        .op("level2ac", &MenuManager::level2ac)
        .op("level3ac", &MenuManager::level3ac)
        .op("level4ac", &MenuManager::level4ac)
        .op("level5ac", &MenuManager::level5ac)
        .op("level6ac", &MenuManager::level6ac)
        .op("level7ac", &MenuManager::level7ac)
        .op("level8ac", &MenuManager::level8ac)
        .op("level9ac", &MenuManager::level9ac)
        .op("level10ac", &MenuManager::level10ac)
        .op("level11ac", &MenuManager::level11ac)
        .op("level12ac", &MenuManager::level12ac)
        .op("level13ac", &MenuManager::level13ac)
        .op("level14ac", &MenuManager::level14ac)
        .op("level15ac", &MenuManager::level15ac)
        .op("level16ac", &MenuManager::level16ac)
        .op("level17ac", &MenuManager::level17ac)
        .op("level18ac", &MenuManager::level18ac)
        .op("level19ac", &MenuManager::level19ac)
        .op("level20ac", &MenuManager::level20ac)
        .op("tuneactives", &MenuManager::tuneactives)
        .op("shopcheckcar", &MenuManager::shopcheckcar)
        .op("shopcheckwheel", &MenuManager::shopcheckwheel)
        .op("shopcheckspoiler", &MenuManager::shopcheckspoiler)
        .op("shopcheckplate", &MenuManager::shopcheckplate)
        .op("shopcheckgirl", &MenuManager::shopcheckgirl)
        .op("carnext", &MenuManager::carnext)
        .op("carback", &MenuManager::carback)
        .op("wheelnext", &MenuManager::wheelnext)
        .op("wheelback", &MenuManager::wheelback)
        .op("spoilernext", &MenuManager::spoilernext)
        .op("spoilerback", &MenuManager::spoilerback)
        .op("janttexgec", &MenuManager::janttexgec)
        .op("spoilertexgec", &MenuManager::spoilertexgec)
        .op("selectbtn", &MenuManager::selectbtn)
        .op("buybtn", &MenuManager::buybtn)
        .op("buycamkapa", &MenuManager::buycamkapa)
        .op("girlbuy", &MenuManager::girlbuy)
        .op("opbutton", &MenuManager::opbutton)
        .op("opsensor", &MenuManager::opsensor)
        .op("opsteer", &MenuManager::opsteer)
        .op("controldenetle", &MenuManager::controldenetle)
        .op("sesac", &MenuManager::sesac)
        .op("sescontrol", &MenuManager::sescontrol)
        .op("lowsec", &MenuManager::lowsec)
        .op("mediumsec", &MenuManager::mediumsec)
        .op("highsec", &MenuManager::highsec)
        .op("plakayaz", &MenuManager::plakayaz)
        .op("camkapa", &MenuManager::camkapa)
        .op("paraver", &MenuManager::paraver)
        .op("website", &MenuManager::website)
        .op("instagram", &MenuManager::instagram)
        .op("youtube", &MenuManager::youtube)
        .op("tiktok", &MenuManager::tiktok)
        .op("telegram", &MenuManager::telegram);
}

namespace {

// An empty reference is skipped, so callers need not check whether the scene supplies the object.
void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.get()) p->set_active(on);
}

// Gives null for an index outside the list as well as for an empty reference, so callers test the
// result once. The negative test comes first because the cast would turn -1 into a huge size.
template <class T>
T* at(const std::vector<Ref<T>>& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].get() : nullptr;
}

// The returned pointer leads into the list itself and holds only as long as the list is not
// changed.
const std::string* at(const std::vector<std::string>& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}

// An index without an icon leaves the images with the sprites they had.
void set_icons(const std::vector<Ref<Image>>& images, const std::vector<std::string>& icons, int index) {
    const std::string* icon = at(icons, index);
    if (!icon) return;
    for (const Ref<Image>& image : images)
        if (Image* i = image.get()) i->sprite = *icon;
}

int money() { return engine().save().get_int(keys::money); }

// Counts characters as code points, not bytes. In UTF-8 every byte after the first of a character
// has the form 10xxxxxx and is skipped, so "Ü1" takes three bytes but counts as 2.
size_t utf8_length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void stop_bus(VehicleController* bus) {
    if (!bus) return;
    // A garage bus is for looking at, not for driving.
    bus->engineRunning = false;
    bus->canControl = false;
}

}  // namespace

// --- start and the fixed step ----------------------------------------------------------------------

void MenuManager::Start() {
    Engine& e = engine();
    mobil = e.find<MobileControls>();
    levelkontrol();
    // Three close-up flags in fixed order: spoiler, wheel, plate.
    cams.assign(3, false);
    car = e.find<VehicleController>();
    tunescript = e.find<TuneSystem>();
    camscript = e.find<VehicleCamera>();
    levelcode = e.find<SceneLoadManagers>();
    // Needs the tuning system found above, which supplies the wheel and spoiler lists.
    copy_references();
    stop_bus(car.get());
    // Needs the controls found above to know which mode to highlight.
    controldenetle();
    sescontrol();
    shopcheckgirl();
    // Brings back the stored choice. This can switch to another bus, so car and tunescript are
    // looked up again inside.
    tuneactives();
    if (e.save().get_string(keys::plaka).empty()) e.save().set_string(keys::plaka, kDefaultPlate);
    apply_quality_at_start(QualitySettings::level());
}

void MenuManager::FixedUpdate() {
    const float dt = engine().time().fixed_delta_time;
    // With a step of 0.02 s this is 0.1, so the sliders and the camera cover a tenth of the
    // remaining way on each step and slow down as they arrive.
    const float f = clamp01(dt * 5);
    // A one-shot request: clearing the flag after the payment keeps the bonus from being added on
    // every step.
    if (paraverb) {
        paraver();
        paraverb = false;
    }
    // browse_bus opens this window for three seconds. Outside it the step does not write the
    // sliders.
    if (sliderupdate) {
        slidercount -= dt;
        if (VehicleController* bus = car.get()) {
            auto toward = [f](const Ref<Slider>& bar, float target) {
                // A bar at 100 with a target of 200 and f = 0.1 goes to 110, then to 119.
                if (Slider* s = bar.get()) s->set_value(s->value + (target - s->value) * f);
            };
            toward(speedslider, bus->maxEngineTorque);
            toward(brakeslider, bus->brakeTorque);
            toward(steerangleslider, bus->highSpeedSteerAngle);
        }
        // The countdown is put back to 3 so that setting the flag alone is enough to start another
        // full window.
        if (slidercount < 0) {
            sliderupdate = false;
            slidercount = 3;
        }
    }
    // girlbuy sets the flag and the time. Until the time runs out the price caption takes the
    // place of the usual label, then the two are swapped back.
    if (partnertexactive) {
        show(partnertex, false);
        show(partnercointex, true);
        partnertexcount -= dt;
        if (partnertexcount <= 0) {
            partnertexcount = 0;
            partnertexactive = false;
            show(partnertex, true);
            show(partnercointex, false);
        }
    }
    SaveStore& save = engine().save();
    // The texts are rewritten on every step, so code that changes the plate, the money or the
    // price does not have to update them.
    if (Text* t = menuplaka.get()) t->text = save.get_string(keys::plaka);
    if (Text* t = MoneyTex.get()) t->text = std::to_string(save.get_int(keys::money));
    if (Text* t = PriceTex.get()) t->text = std::to_string(itemprice) + " $";
    // The order must match the indices given to close_up: 0 spoiler, 1 wheel, 2 plate.
    const Ref<SceneObject>* anchors[] = {&spoilercam, &wheelcam, &platecam};
    for (size_t i = 0; i < 3 && i < cams.size(); ++i) {
        if (!cams[i]) continue;
        // The kit's camera script stays off as long as a close-up flag is set; camkapa turns it on
        // again.
        if (VehicleCamera* kit = camscript.get()) kit->set_enabled(false);
        SceneObject* cam = drivecam.get();
        SceneObject* anchor = anchors[i]->get();
        if (!cam || !anchor) continue;
        cam->set_position(cam->position() + (anchor->position() - cam->position()) * f);
        Quat from = cam->rotation(), to = anchor->rotation();
        // A quaternion and its negative describe the same rotation. A negative dot product means
        // the blend would take the longer arc, so one end is negated.
        if (glm::dot(from, to) < 0) to = -to;  // the short way round
        const float t = clamp01(dt * 5);
        // A weighted sum of two unit quaternions is generally shorter than 1, so it is normalized
        // before it is used as a rotation.
        cam->set_rotation(glm::normalize(from * (1 - t) + to * t));
    }
}

// --- level list ------------------------------------------------------------------------------------

void MenuManager::levelkontrol() {
    SaveStore& save = engine().save();
    // The first level is open whatever the save holds.
    if (Button* b = at(levels, 0)) b->interactable = true;
    for (int n = 2; n <= 20; ++n) {
        // One flag serves two lists. If level 5 is open, button 4 takes clicks and completion mark
        // 3 is shown, because the opening of level 5 stands for level 4 being finished.
        bool ok = save.get_int(keys::levelok(n)) == 1;
        if (Button* b = at(levels, n - 1)) b->interactable = ok;
        if (SceneObject* m = at(levelcompleted, n - 2)) m->set_active(ok);
    }
    // The last level has no following card, so its mark reads the flag of a level 21 that has no
    // button in this loop.
    if (SceneObject* m = at(levelcompleted, 19)) m->set_active(save.get_int(keys::levelok(21)) == 1);
}

void MenuManager::levelac() { start_level(0); }

void MenuManager::start_level(int openlevels) {
    SaveStore& save = engine().save();
    // The choice is handed over through the save: Levelsec takes no arguments, so both keys are
    // written before it is called. Without a loader they are stored and nothing starts.
    save.set_string(keys::clicklevel, "GamePlay");
    save.set_int(keys::openlevels, openlevels);
    if (levelcode) levelcode->Levelsec();
}

// --- shop ------------------------------------------------------------------------------------------

void MenuManager::copy_references() {
    // The lists come from the tuning system of one bus, so they are copied again after a change of
    // bus. If there is no tuning system, the previous lists stay.
    if (TuneSystem* t = tunescript.get()) {
        wheels = t->Wheels;
        spoilers = t->Spoilers;
    }
}

void MenuManager::refresh_references() {
    // Only the bus on show is switched on.
    car = engine().find<VehicleController>();
    tunescript = engine().find<TuneSystem>();
    copy_references();
}

// Replaces whatever was being browsed with the stored choice: the three indices, the icons, the
// visible bus and its colour picker.
void MenuManager::tuneactives() {
    SaveStore& save = engine().save();
    selectwheel = save.get_int(keys::wheelpref);
    selectspoiler = save.get_int(keys::spoilerpref);
    selectcar = save.get_int(keys::carpref);
    set_icons(jantbt, janttex, selectwheel);
    set_icons(spoilerbt, spoilertex, selectspoiler);
    // A stored index outside 0 to 4 leaves the buses and pickers as they are.
    if (selectcar >= 0 && selectcar <= 4) {
        for (const Ref<SceneObject>& c : cars) show(c, false);
        if (SceneObject* c = at(cars, selectcar)) c->set_active(true);
        for (const Ref<SceneObject>& p : colorpicks) show(p, false);
        if (SceneObject* p = at(colorpicks, selectcar)) p->set_active(true);
    }
    // Searched after the switch, since an earlier search could return the bus that has just been
    // hidden.
    car = engine().find<VehicleController>();
    tunescript = engine().find<TuneSystem>();
    if (TuneSystem* t = tunescript.get()) t->tuneactive();
}

// Decides between Select and Lock for the browsed item and sets the price that buybtn charges. The
// kind only picks the index, its upper limit, the price table and the save key, so one set of
// rules serves buses, rims and spoilers.
void MenuManager::page_state(Kind kind) {
    SaveStore& save = engine().save();
    int index = 0, last = 0;
    const int* prices = nullptr;
    std::string (*key)(int) = nullptr;
    switch (kind) {
        case Kind::Bus:
            index = selectcar, last = 4, prices = kBusPrices, key = keys::carbuy;
            break;
        case Kind::Rim:
            index = selectwheel, last = 9, prices = kRimPrices, key = keys::wheelbuy;
            break;
        case Kind::Spoiler:
            index = selectspoiler, last = 5, prices = kSpoilerPrices, key = keys::spoilerbuy;
            break;
    }
    auto owned_state = [&](bool owned) {
        show(Select, owned);
        show(Lock, !owned);
    };
    // Item 0 of each kind is free and counts as owned without a look at the save.
    if (index == 0) {
        owned_state(true);
    } else if (kind == Kind::Bus && index == 4) {
        // Bus 4 shows another price once it is owned.
        const bool owned = save.get_int(key(4)) == 1;
        owned_state(owned);
        itemprice = owned ? kBusFourOwnedPrice : prices[4];
    } else if (index > 0 && index <= last) {
        // For rim 3 with no purchase stored, itemprice becomes kRimPrices[3] and Lock is shown;
        // once it is bought, Select is shown instead. An index above last changes neither the
        // buttons nor the price.
        const bool owned = save.get_int(key(index)) == 1;
        if (!owned) itemprice = prices[index];
        owned_state(owned);
    }
}

// Turns on one close-up and clears the others, as FixedUpdate would otherwise pull the camera
// towards several anchors. Assigning three entries also makes sure the index exists; callers pass
// 0 to 2. The movement itself happens in FixedUpdate.
void MenuManager::close_up(int which) {
    cams.assign(3, false);
    cams[static_cast<size_t>(which)] = true;
}

// Leaves the close-up flags alone, unlike the rim, spoiler and plate pages. The references are
// refreshed before the price and buttons are set.
void MenuManager::shopcheckcar() {
    refresh_references();
    page_state(Kind::Bus);
}

void MenuManager::shopcheckwheel() {
    close_up(1);
    refresh_references();
    page_state(Kind::Rim);
}

void MenuManager::shopcheckspoiler() {
    close_up(0);
    refresh_references();
    page_state(Kind::Spoiler);
}

// A plate has no price and no owned state, so page_state is not needed here.
void MenuManager::shopcheckplate() {
    close_up(2);
    refresh_references();
}

// The companion's music and the game music exclude each other. A stored 1 turns on her objects and
// her music and turns the game music off; any other value does the reverse.
void MenuManager::shopcheckgirl() {
    const bool on = engine().save().get_int(keys::girlactive) == 1;
    show(girlgarage, on);
    show(girlmusic, on);
    show(gamemusic, !on);
}

void MenuManager::browse_bus(int step) {
    // Starts the slider movement towards the new bus's values; another click within the window
    // gives it the full three seconds again.
    sliderupdate = true;
    slidercount = 3;
    const int n = static_cast<int>(cars.size());
    selectcar += step;
    // With five buses, 4 + 1 wraps to 0 and 0 - 1 wraps to 4.
    if (selectcar > n - 1) selectcar = 0;
    if (selectcar < 0) selectcar = n - 1;
    for (const Ref<SceneObject>& c : cars) {
        show(c, false);
        // Repeated in each pass because the pass that reaches the selected bus has just hidden it.
        // After the last pass it is the only bus in the list left on.
        if (SceneObject* shown = at(cars, selectcar)) shown->set_active(true);
        car = engine().find<VehicleController>();
        tunescript = engine().find<TuneSystem>();
        // Start stops only the bus it finds, so a bus that comes on while browsing is stopped
        // here.
        stop_bus(car.get());
        // The stored rims, spoiler and companion, not the ones being browsed.
        if (TuneSystem* t = tunescript.get()) t->tuneactive();
        copy_references();
    }
    // Comes last, because the price and the buttons depend on the new index and the new bus.
    shopcheckcar();
}

void MenuManager::carnext() { browse_bus(1); }
void MenuManager::carback() { browse_bus(-1); }

// Works directly on the menu's own list and index, passed by reference, so the page check that
// follows sees the new index. The choice is not saved here; that is left to selectbtn and buybtn.
void MenuManager::browse(std::vector<Ref<SceneObject>>& list, int& index, int step,
                         const char* icon_refresh) {
    const int n = static_cast<int>(list.size());
    index += step;
    // In a list of six, 5 + 1 wraps to 0 and 0 - 1 wraps to 5.
    if (index > n - 1) index = 0;
    if (index < 0) index = n - 1;
    for (const Ref<SceneObject>& entry : list) {
        show(entry, false);
        if (SceneObject* shown = at(list, index)) shown->set_active(true);
        // The icon follows a tenth of a second later through the method named by the caller.
        ScheduleCall(icon_refresh, 0.1f);
    }
}

// The order matters: shopcheckwheel sets the price for the index that browse has just changed. The
// other three browse buttons follow the same pattern.
void MenuManager::wheelnext() {
    browse(wheels, selectwheel, 1, "janttexgec");
    shopcheckwheel();
}

void MenuManager::wheelback() {
    browse(wheels, selectwheel, -1, "janttexgec");
    shopcheckwheel();
}

void MenuManager::spoilernext() {
    browse(spoilers, selectspoiler, 1, "spoilertexgec");
    shopcheckspoiler();
}

void MenuManager::spoilerback() {
    browse(spoilers, selectspoiler, -1, "spoilertexgec");
    shopcheckspoiler();
}

// Reads the index when it runs, not when it was booked, so after several quick clicks the icon
// matches the item reached last.
void MenuManager::janttexgec() { set_icons(jantbt, janttex, selectwheel); }
void MenuManager::spoilertexgec() { set_icons(spoilerbt, spoilertex, selectspoiler); }

void MenuManager::selectbtn() {
    SaveStore& save = engine().save();
    // Each index is stored only within the range of its kind: 0 to 4 for buses, 0 to 5 for
    // spoilers, 0 to 9 for rims.
    if (selectcar >= 0 && selectcar <= 4) {
        show(Select, false);
        save.set_int(keys::carpref, selectcar);
    }
    if (selectspoiler >= 0 && selectspoiler <= 5) {
        show(Select, false);
        save.set_int(keys::spoilerpref, selectspoiler);
    }
    if (selectwheel >= 0 && selectwheel <= 9) {
        show(Select, false);
        save.set_int(keys::wheelpref, selectwheel);
    }
    copy_references();
}

void MenuManager::buybtn() {
    SaveStore& save = engine().save();
    const int wallet = money();
    // An exact amount is enough: 500 in the wallet and a price of 500 leave 0. A refusal returns
    // before any money is taken or any item recorded.
    if (wallet < itemprice) {
        show(notbuycanvas, true);
        copy_references();
        return;
    }
    save.set_int(keys::money, wallet - itemprice);
    if (AudioSource* s = buysound.get()) s->play();
    for (int i = 0; i < 2; ++i)
        if (SceneObject* o = at(buyitem, i)) o->set_active(true);
    for (int i = 0; i <= 6; ++i)
        if (SceneObject* o = at(notbuyitem, i)) o->set_active(false);
    // The purchase display stays up for kPurchaseShow seconds, then buycamkapa takes it down.
    ScheduleCall("buycamkapa", kPurchaseShow);
    // Every kind whose browsed index costs money is recorded; the page flow decides which can be.
    auto record = [&](int index, int last, std::string (*key)(int), const char* pref) {
        // Index 0 is free and has nothing to record; an index above last is ignored.
        if (index < 1 || index > last) return;
        save.set_int(key(index), 1);
        show(Lock, false);
        show(Select, true);
        // Buying also selects: the preference is written along with the ownership, so the new item
        // is the stored choice without a press of Select.
        save.set_int(pref, index);
    };
    record(selectcar, 4, keys::carbuy, keys::carpref);
    record(selectspoiler, 5, keys::spoilerbuy, keys::spoilerpref);
    record(selectwheel, 9, keys::wheelbuy, keys::wheelpref);
    copy_references();
}

void MenuManager::buycamkapa() {
    for (int i = 0; i < 2; ++i)
        if (SceneObject* o = at(buyitem, i)) o->set_active(false);
    for (int i = 0; i <= 2; ++i)
        if (SceneObject* o = at(notbuyitem, i)) o->set_active(true);
    // The end of the purchase display also ends the close-up and gives the view back to the kit's
    // camera.
    camkapa();
    // A second purchase during the wait has booked a call of its own, which is dropped because the
    // display is already closed.
    CancelCalls("buycamkapa");
}

// One button with two roles: until the companion is bought it tries to buy her at a fixed price,
// and afterwards it switches her on and off for free. It does not use itemprice.
void MenuManager::girlbuy() {
    SaveStore& save = engine().save();
    if (save.get_int(keys::girlbuy) != 0) {
        save.set_int(keys::girlactive, save.get_int(keys::girlactive) != 1 ? 1 : 0);
        shopcheckgirl();
        return;
    }
    // Set before the money is checked, so the price caption also appears when the purchase is
    // refused.
    partnertexactive = true;
    partnertexcount = kPriceCaption;
    const int wallet = money();
    if (wallet < kCompanionPrice) {
        show(notbuycanvas, true);
        return;
    }
    save.set_int(keys::money, wallet - kCompanionPrice);
    save.set_int(keys::girlbuy, 1);
    save.set_int(keys::girlactive, 1);
    // Called after the flags are stored, because it reads the active flag back from the save.
    shopcheckgirl();
}

// --- settings --------------------------------------------------------------------------------------

void MenuManager::light(std::initializer_list<const Ref<Image>*> options, const Image* lit) {
    // Options are compared by pointer and each one is repainted, so the earlier choice needs no
    // reset of its own. If lit is null, all of them get the unselected colour.
    for (const Ref<Image>* option : options)
        if (Image* i = option->get()) i->color = i == lit ? kSelected : kUnselected;
}

// The modes are 0 for arrow, 1 for accelo and 2 for steer. The highlight is then read back from
// the controls, so the panel shows the mode they hold and not just the button pressed.
void MenuManager::opbutton() {
    if (MobileControls* m = mobil.get()) m->SetMobileController(0);
    controldenetle();
}

void MenuManager::opsensor() {
    if (MobileControls* m = mobil.get()) m->SetMobileController(1);
    controldenetle();
}

void MenuManager::opsteer() {
    if (MobileControls* m = mobil.get()) m->SetMobileController(2);
    controldenetle();
}

void MenuManager::controldenetle() {
    MobileControls* controls = mobil.get();
    if (!controls) {
        log_line("MenuManager: no mobile controls in the garage; the control mode is not shown");
        return;
    }
    switch (controls->mobileController) {
        case 0:
            light({&arrow, &accelo, &steer}, arrow.get());
            break;
        case 1:
            light({&arrow, &accelo, &steer}, accelo.get());
            break;
        case 2:
            light({&arrow, &accelo, &steer}, steer.get());
            break;
        default:
            break;  // a mode the panel has no button for
    }
}

void MenuManager::sesac() {
    // A plain on and off switch: a volume of 0.4 goes to 0, and the next press gives 1, not 0.4.
    AudioListener::set_volume(AudioListener::volume() == 0 ? 1.0f : 0.0f);
    sescontrol();
}

// The picture is shown while the sound is off.
void MenuManager::sescontrol() { show(soundofimage, AudioListener::volume() == 0); }

void MenuManager::set_quality(Image* lit, int level, int frame_rate) {
    light({&Low, &Medium, &High}, lit);
    QualitySettings::set_level(level);
    Application::set_target_frame_rate(frame_rate);
}

// These levels and frame rates agree with rows 0, 2 and 5 of apply_quality_at_start, so a level
// set by a button lights the same button at the next start. A change here needs the same change
// there.
void MenuManager::lowsec() { set_quality(Low.get(), 0, 30); }
void MenuManager::mediumsec() { set_quality(Medium.get(), 2, 60); }
void MenuManager::highsec() { set_quality(High.get(), 5, 60); }

// Lights the button and sets the frame rate for a level already in force, without setting the
// level again. The level is the row number: level 1 lights Low like level 0 but asks for 45 frames
// per second instead of 30.
void MenuManager::apply_quality_at_start(int level) {
    struct Row {
        Image* lit;
        int frame_rate;
    };
    // Levels 1, 3 and 4 come only as the platform's starting level, never from a button.
    const Row rows[] = {{Low.get(), 30},    {Low.get(), 45},    {Medium.get(), 60},
                        {Medium.get(), 60}, {Medium.get(), 60}, {High.get(), 60}};
    // A level without a row leaves the buttons and the frame rate untouched.
    if (level < 0 || level >= static_cast<int>(std::size(rows))) return;
    light({&Low, &Medium, &High}, rows[level].lit);
    Application::set_target_frame_rate(rows[level].frame_rate);
}

// Text of fewer than two characters, or a missing input field, stores the default plate.
// Characters are counted, not bytes, so a lone "Ü" is too short although it takes two bytes.
void MenuManager::plakayaz() {
    const std::string typed = platetex ? platetex->text : std::string();
    engine().save().set_string(keys::plaka, utf8_length(typed) < 2 ? std::string(kDefaultPlate) : typed);
}

// --- presentation ----------------------------------------------------------------------------------

void MenuManager::camkapa() {
    // Both steps are needed: with a flag still set, FixedUpdate would turn the kit's camera off
    // again on its next step.
    if (VehicleCamera* kit = camscript.get()) kit->set_enabled(true);
    cams.assign(3, false);
}

// Changes only the stored money; the text on screen follows when FixedUpdate next writes it.
void MenuManager::paraver() {
    SaveStore& save = engine().save();
    save.set_int(keys::money, add_clamped(save.get_int(keys::money), kGarageBonus));
}

// The addresses are kept in maker_links, so a page can move without a change to these methods.
void MenuManager::website() { browser::open_url(maker_links::website); }
void MenuManager::instagram() { browser::open_url(maker_links::instagram); }
void MenuManager::youtube() { browser::open_url(maker_links::youtube); }
void MenuManager::tiktok() { browser::open_url(maker_links::tiktok); }
void MenuManager::telegram() { browser::open_url(maker_links::telegram); }

}  // namespace citybus
