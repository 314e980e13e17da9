/*
 * Keeps the fuel level in the bar's fill and derives every other fuel display from it. Start
 * schedules cek, which finds the bus and its dashboard parts, and starttrue, which later allows
 * the start arrow. FixedUpdate then does the work in a fixed order: note whether fuel came in,
 * burn, choose the next burn rate, pick the colour band, handle the empty tank and remember the
 * level. The pump and the advert write the same fill, so fuel they add is seen on the next step.
 */
#include "bus/fuelui.h"

#include <cmath>

#include "bus/fuel_dash.h"
#include "platform/kits/vehicle/dashboard_button.h"
#include "platform/kits/vehicle/pedal_input.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_scene_manager.h"

namespace citybus {

CITYBUS_COMPONENT(fuelui);

void fuelui::describe(Describe<fuelui>& d) {
    d.hidden("start", &fuelui::start)
        .field("fuelvalue", &fuelui::fuelvalue)
        .field("fuelvaluetex", &fuelui::fuelvaluetex)
        .field("fuelnorm", &fuelui::fuelnorm)
        .field("fuellow", &fuelui::fuellow)
        .field("gascode", &fuelui::gascode)
        .field("valuedown", &fuelui::valuedown)
        .field("valueint", &fuelui::valueint)
        .field("enginestart", &fuelui::enginestart)
        .field("fuelrunning", &fuelui::fuelrunning)
        .field("enginestartcode", &fuelui::enginestartcode)
        .field("scenecode", &fuelui::scenecode)
        .field("carcode", &fuelui::carcode)
        .field("startarrow", &fuelui::startarrow)
        .field("fuellowcanvas", &fuelui::fuellowcanvas)
        .field("fuelcode", &fuelui::fuelcode)
        .field("fueldashs", &fuelui::fueldashs)
        .field("lowfueldash", &fuelui::lowfueldash)
        .field("fueldashf", &fuelui::fueldashf)
        .field("noticefuel", &fuelui::noticefuel)
        .field("notice", &fuelui::notice)
        .field("noticefuelin", &fuelui::noticefuelin)
        .op("cek", &fuelui::cek)
        .op("starttrue", &fuelui::starttrue);
}

namespace {

void show(const Ref<SceneObject>& o, bool on) {
    if (o) o->set_active(on);
}

}  // namespace

std::string fuelui::percent_label(float percent) {
    // Fixed point with no decimals, halves away from zero.
    return "%" + std::to_string(static_cast<long long>(std::llround(percent)));
}

float fuelui::level() const { return fuelvalue ? fuelvalue->fillAmount : 0; }

// Clamped, so a burn larger than what is left ends at 0.
void fuelui::set_level(float v) {
    if (fuelvalue) fuelvalue->fillAmount = clamp01(v);
}

void fuelui::Start() {
    ScheduleCall("cek", 0.2f);
    ScheduleCall("starttrue", 2);
}

void fuelui::cek() {
    VehicleController* bus = scenecode ? scenecode->active_vehicle() : nullptr;
    if (!bus) {
        if (!scenecode) log_line("fuelui: no vehicle scene manager wired; taking the player's vehicle");
        bus = VehicleSceneManager::player_vehicle();
    }
    if (!bus) {
        log_line("fuelui: no bus in play; the fuel gauge stays as it is");
        return;
    }
    carcode = bus;
    fuelcode = bus->object().get_component_in_children<FuelDash>(true);
    // carcode is set by now, so a bus without a FuelDash still burns fuel and drives the panel's
    // own gauges.
    if (!fuelcode) {
        log_line("fuelui: bus " + bus->object().name() + " has no FuelDash; its dashboard shows no fuel");
        return;
    }
    fueldashs = fuelcode->fueldash;
    fueldashf = fuelcode->fueldashf;
    lowfueldash = fuelcode->lowfueldash;
    show(lowfueldash, false);
}

// Until this runs, two seconds in, FixedUpdate does not show the start arrow, even with the engine
// off.
void fuelui::starttrue() { start = true; }

// Colours the bar and swaps the normal and low icons, with the dashboard lamp following the low
// one. A null icon leaves the normal icon's colour alone, which suits the low band, where that
// icon is hidden.
void fuelui::band(const Color& bar, const Color* icon, bool normal) {
    if (fuelvalue) fuelvalue->color = bar;
    if (icon && fuelnorm)
        if (auto* image = fuelnorm->get_component_in_children<Image>(true)) image->color = *icon;
    show(fuelnorm, normal);
    show(fuellow, !normal);
    show(lowfueldash, !normal);
}

void fuelui::FixedUpdate() {
    if (!fuelvalue) {
        if (!m_logged_no_bar) log_line("fuelui: no fuel bar wired; no fuel is counted");
        m_logged_no_bar = true;
        return;
    }
    // The dashboard's fill gauge shows the level from before this step's burn.
    if (fuelcode && fuelcode->fueldash2active && fuelcode->fueldash2)
        fuelcode->fueldash2->fillAmount = level();
    // Until cek has found the bus nothing below runs, so no fuel is burned.
    VehicleController* bus = carcode.get();
    if (!bus) return;
    // Fuel that came in since the last step (a pump's share, the advert's) is kept even below the
    // empty mark: wiping it would hold a dry bus at the pump for ever.
    const bool refilled = level() > m_last_level;

    // With a sweep of 90 degrees, half a tank turns the needle to -45 about z.
    if (fueldashs) fueldashs->set_local_rotation(euler(0, 0, -(level() * fueldashf)));

    // The rate found in the previous step is burned now: pedal and engine changes count a step late.
    set_level(level() - fuelrunning);
    valuedown = gascode && gascode->pressed;
    valueint = level() * 100;
    if (fuelvaluetex) fuelvaluetex->text = percent_label(valueint);
    // The rate is per step and not scaled by time, so changing the fixed step length changes the
    // consumption. A full tank lasts about 100000 steps with the pedal held and about 333000 at
    // idle.
    fuelrunning = bus->engineRunning ? (valuedown ? kBurnGas : kBurnIdle) : 0;

    // Between 0.5 and 0.8, and at exactly 0.2, the last band entered holds.
    const float v = level();
    // Each band's bounds are strict, and noticefuel is cleared here and in the middle band so that
    // the next fall below 0.2 gives notice again.
    if (v > 0.8f) {
        const Color white = Color::white();
        band(high_colour(), &white, true);
        noticefuel = false;
    }
    if (v > 0.2f && v < 0.5f) {
        const Color orange = middle_colour();
        band(orange, &orange, true);
        noticefuel = false;
    }
    if (v < 0.2f) {
        band(low_colour(), nullptr, false);
        // The flag makes the notice appear once per fall instead of on every step, so a player who
        // closes it does not see it reopen at once.
        if (!noticefuel) {
            noticefuel = true;
            show(notice, true);
            show(noticefuelin, true);
        }
    }

    // Empty: the key is dead and the engine cannot run until fuel comes.
    const bool empty = level() < kEmpty;
    if (empty) {
        bus->engineRunning = false;
        // At a step of 0.02 s the pump adds about 0.0013, so a dry tank needs around eight steps
        // to pass kEmpty, and each must survive this line.
        if (!refilled) set_level(0);
    }
    // Set on every step, so the key comes back by itself once the level reaches kEmpty.
    if (enginestart) enginestart->interactable = !empty;
    if (enginestartcode) enginestartcode->set_enabled(!empty);
    show(fuellowcanvas, empty);

    if (!bus->engineRunning && level() > 0.2f) {
        if (start) show(startarrow, true);
    } else {
        show(startarrow, false);
    }
    // Taken after the burn and the wipe, so a higher level on the next step can only be fuel added
    // from outside.
    m_last_level = level();
}

}  // namespace citybus
