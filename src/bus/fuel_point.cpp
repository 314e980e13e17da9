/*
 * Sells and pours the fuel of one bay. OnTriggerEnter prices the missing fuel, takes the money,
 * freezes the bus and sets doldur. FixedUpdate works only while that flag is set: it raises the
 * bar's fill and, at a full tank, frees the bus and clears the flag. The level is kept nowhere but
 * in fuelvalue's fill, so whatever else writes that image changes the level read here.
 */
#include "bus/fuel_point.h"

#include "bus/ropesystem.h"
#include "missions/bus_parts.h"
#include "missions/car_manager.h"
#include "platform/physics/rigidbody.h"
#include "platform/time.h"
#include "state/save_keys.h"

namespace citybus {

CITYBUS_COMPONENT(FuelPoint);

void FuelPoint::describe(Describe<FuelPoint>& d) {
    d.field("fuelvalue", &FuelPoint::fuelvalue)
        .field("fuelup", &FuelPoint::fuelup)
        .field("fuelmoney", &FuelPoint::fuelmoney)
        .field("fuelnotmoneycanvas", &FuelPoint::fuelnotmoneycanvas)
        .field("carcode", &FuelPoint::carcode)
        .field("notice", &FuelPoint::notice)
        .field("noticefuelmoney", &FuelPoint::noticefuelmoney)
        .field("noticefuelup", &FuelPoint::noticefuelup)
        .field("noticemoneytex", &FuelPoint::noticemoneytex)
        .field("doldur", &FuelPoint::doldur)
        .field("ropeobject", &FuelPoint::ropeobject)
        .field("ropecode", &FuelPoint::ropecode)
        .field("fuelpump", &FuelPoint::fuelpump)
        .op("ropekapa", &FuelPoint::ropekapa)
        .op("gecisac", &FuelPoint::gecisac);
}

namespace {

// Off and on again: the notice panel's 10 s count starts afresh.
void restart_notice(const Ref<SceneObject>& notice) {
    show(notice, false);
    show(notice, true);
}

}  // namespace

std::string FuelPoint::charge_label(int price) { return "-" + std::to_string(price) + " $"; }

// Fills ropecode on first use, so a caller that runs before Start still gets the hose.
ropesystem* FuelPoint::hose() {
    if (!ropecode && ropeobject) ropecode = ropeobject->get_component<ropesystem>();
    return ropecode.get();
}

SceneObject* FuelPoint::bus() const { return carcode ? carcode->Selectcar.get() : nullptr; }

float FuelPoint::level() const { return fuelvalue ? fuelvalue->fillAmount : 0; }

void FuelPoint::Start() {
    carcode = engine().find<CarManager>();
    if (!carcode) log_line("FuelPoint: no bus spawner in the scene; no bus can be held at the pump");
    if (ropeobject) ropecode = ropeobject->get_component<ropesystem>();
    if (!ropecode) log_line("FuelPoint: bay " + object().name() + " has no hose");
}

// The hose is drawn once in its resting pose, then stops updating.
void FuelPoint::OnEnable() {
    if (ropesystem* h = hose()) h->set_enabled(true);
    ScheduleCall("ropekapa", 0.5f);
}

void FuelPoint::ropekapa() {
    if (ropesystem* h = hose()) h->set_enabled(false);
}

void FuelPoint::gecisac() { log_line("reklam"); }

void FuelPoint::OnTriggerEnter(Collider& other) {
    if (!is_bus_body(other)) return;
    if (!fuelvalue) {
        log_line("FuelPoint: no fuel bar wired; nothing to fill");
        return;
    }
    if (ropesystem* h = hose()) h->set_enabled(true);
    // At a level of 0.4, fuelup is 0.6 and the price 3000.
    fuelup = 1 - level();
    fuelmoney = fuelup * kTankPrice;
    show(ropeobject, true);
    // A bus collider that enters during a fill stops here, so the same fill is not charged twice.
    if (doldur) return;
    if (level() >= kFull) return;

    SaveStore& save = engine().save();
    // The wallet must hold strictly more than the price: exactly 3000 does not buy a fill of 3000.
    if (!(fuelmoney < static_cast<float>(save.get_int(keys::money)))) {
        show(fuelnotmoneycanvas, true);
        hold_body(bus(), RigidbodyConstraints::None);
        return;
    }
    doldur = true;
    if (!bus()) log_line("FuelPoint: no player bus to hold while filling");
    hold_body(bus(), RigidbodyConstraints::FreezeAll);
    restart_notice(notice);
    show(noticefuelup, true);
    // The cast drops the fraction, so a price of 2500.7 takes 2500 from the wallet.
    const int price = static_cast<int>(fuelmoney);
    save.set_int(keys::money, save.get_int(keys::money) - price);
    if (noticemoneytex) noticemoneytex->text = charge_label(price);
}

void FuelPoint::FixedUpdate() {
    if (!doldur) return;
    // Each second adds a fifteenth of a tank, so filling from 0.4 takes about 9 seconds.
    if (fuelvalue) fuelvalue->fillAmount = clamp01(level() + Time::delta_time() / kFillSeconds);
    show(fuelpump, true);
    ropesystem* h = hose();
    if (h) h->active = true;
    // clamp01 caps the level at exactly 1, so the step that reaches or passes a full tank ends the
    // fill.
    if (level() < 1) return;
    show(fuelpump, false);
    if (h) h->active = false;
    hold_body(bus(), RigidbodyConstraints::None);
    restart_notice(notice);
    show(noticefuelmoney, true);
    doldur = false;
    // The hose goes on updating for three more seconds before ropekapa stops it.
    ScheduleCall("ropekapa", 3);
    ScheduleCall("gecisac", 3);
}

}  // namespace citybus
