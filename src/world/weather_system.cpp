/*
 * Runs the daily light cycle from one clock counted in minutes. Start draws a random time and
 * settles the matching phase at once; after that FixedUpdate advances the clock and, when it
 * crosses into another phase, calls that phase's method and sets gecis. While gecis is set, sun
 * and fog ease toward the new phase and the sky's _Blend rises, until the scheduled geciskapa
 * settles the exact values and ends the blend. The four phase flags are shared by all of these,
 * and each phase method leaves exactly one of them true.
 */
#include "world/weather_system.h"

#include <cmath>
#include <cstdio>

#include "missions/car_manager.h"
#include "missions/mission_system.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"
#include "platform/time.h"

namespace citybus {

CITYBUS_COMPONENT(WeatherSystem);

// FixedUpdate schedules geciskapa by its string, so the op name here and that string must change
// together.
void WeatherSystem::describe(Describe<WeatherSystem>& d) {
    d.field("dayprobe", &WeatherSystem::dayprobe)
        .field("sundownprobe", &WeatherSystem::sundownprobe)
        .field("nightprobe", &WeatherSystem::nightprobe)
        .field("daysunflare", &WeatherSystem::daysunflare)
        .field("sundownsunflare", &WeatherSystem::sundownsunflare)
        .field("nightsunflare", &WeatherSystem::nightsunflare)
        .field("daybool", &WeatherSystem::daybool)
        .field("sundownbool", &WeatherSystem::sundownbool)
        .field("nightbool", &WeatherSystem::nightbool)
        .field("sundownbool2", &WeatherSystem::sundownbool2)
        .field("Clock", &WeatherSystem::Clock)
        .field("clocktex", &WeatherSystem::clocktex)
        .field("directionlight", &WeatherSystem::directionlight)
        .field("daycolor", &WeatherSystem::daycolor)
        .field("sundowncolor", &WeatherSystem::sundowncolor)
        .field("nightcolor", &WeatherSystem::nightcolor)
        .field("gecis", &WeatherSystem::gecis)
        .field("blendfloat", &WeatherSystem::blendfloat)
        .op("day", &WeatherSystem::day)
        .op("sundown", &WeatherSystem::sundown)
        .op("sundown2", &WeatherSystem::sundown2)
        .op("night", &WeatherSystem::night)
        .op("geciskapa", &WeatherSystem::geciskapa);
}

namespace {

std::shared_ptr<Material> sky() {
    RenderSettings* rs = RenderSettings::current();
    return rs ? rs->skybox_material() : nullptr;
}

}  // namespace

// Both parts are floored, so a minute shows until it is over: 1199.9 gives hour 19 and a remainder
// of 59.9, which prints as 19 59.
std::string WeatherSystem::clock_text(float clock) {
    const int h = static_cast<int>(std::floor(clock / 60));
    const int m = static_cast<int>(std::floor(clock - 60.0f * static_cast<float>(h)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d %02d", h, m);
    return buf;
}

// Looked up afresh on each call, so a change of bus is followed. Null when no car is found or it
// has no VehicleController; set_low_beam then does nothing.
VehicleController* WeatherSystem::bus() const {
    MissionSystem* board = engine().find<MissionSystem>();
    SceneObject* car = board ? board->SelectCar.get() : nullptr;
    // The board takes the spawner's bus 0.3 s into the scene; before that the spawner's choice is the
    // same bus.
    if (!car)
        if (CarManager* spawner = engine().find<CarManager>()) car = spawner->Selectcar.get();
    return car ? car->get_component<VehicleController>() : nullptr;
}

void WeatherSystem::set_low_beam(bool on) {
    if (VehicleController* vc = bus()) vc->lowBeam = on;
}

void WeatherSystem::flares(bool show_day, bool show_sundown, bool show_night) {
    if (daysunflare) daysunflare->set_active(show_day);
    if (sundownsunflare) sundownsunflare->set_active(show_sundown);
    if (nightsunflare) nightsunflare->set_active(show_night);
}

void WeatherSystem::day() {
    daybool = true;
    sundownbool = nightbool = sundownbool2 = false;
    flares(true, false, false);
}

void WeatherSystem::sundown() {
    sundownbool = true;
    daybool = nightbool = sundownbool2 = false;
    flares(false, true, false);
}

void WeatherSystem::sundown2() {
    sundownbool2 = true;
    daybool = sundownbool = nightbool = false;
    flares(false, true, false);
}

void WeatherSystem::night() {
    nightbool = true;
    daybool = sundownbool = sundownbool2 = false;
    flares(false, false, true);
}

void WeatherSystem::settle(bool start) {
    Color sun, fog;
    const std::string* probe = nullptr;
    float mode = 0;
    if (nightbool) {
        if (start) set_low_beam(true);
        sun = nightcolor, fog = night_fog(), probe = &nightprobe, mode = kNightMode;
    } else if (sundownbool) {
        sun = sundowncolor, fog = sundown_fog(), probe = &sundownprobe, mode = kSundownMode;
    } else if (daybool) {
        sun = daycolor, fog = day_fog(), probe = &dayprobe, mode = kDayMode;
    } else if (sundownbool2) {
        sun = sundowncolor, fog = sundown_fog(), probe = &sundownprobe, mode = kSundown2Mode;
    } else {
        return;
    }
    if (!start) {
        // Twilight leaves the beam as it was, so a bus lit at night stays lit through the morning
        // until the day has settled.
        if (daybool) set_low_beam(false);
        if (nightbool) set_low_beam(true);
    }
    if (directionlight) directionlight->color = sun;
    if (RenderSettings* rs = RenderSettings::current()) {
        rs->fogColor = fog;
        rs->customReflection = *probe;
    }
    if (auto m = sky()) {
        // During a transition the mode still holds the old phase's number while _Blend climbs;
        // here the new number takes over and the blend drops back to 0 with it. The numbers follow
        // the order of the day: 0 day, 1 evening, 2 night, 3 morning.
        m->set_float("_BlendMode", mode);
        m->set_float("_Blend", 0);
    }
}

void WeatherSystem::Start() {
    const int a = engine().random().range(0, 1440);
    Clock = static_cast<float>(a);
    if (a < 300 || a > 1200) {
        night();
        settle(true);
    } else if (a > 300 && a < 480) {
        sundown();
        settle(true);
    } else if (a > 480 && a < 1080) {
        day();
        settle(true);
    } else if (a > 1080 && a < 1200) {
        sundown2();
        settle(true);
    }
    gecis = false;
    blendfloat = 0;
    CancelAllCalls();
}

void WeatherSystem::FixedUpdate() {
    const float dt = Time::delta_time();
    auto m = sky();
    if (m) m->set_float("_Rotation", static_cast<float>(Time::time()) * 0.3f);
    Clock += dt;
    if (clocktex) clocktex->text = clock_text(Clock);

    // Starts a transition on a change of phase alone; ticks within the phase return at once, so
    // passing midnight during the night starts no second blend.
    auto enter = [&](bool current, void (WeatherSystem::*phase)(), const char* word) {
        if (current) return;
        (this->*phase)();
        log_line(word);
        gecis = true;
    };
    // The limits are strict: a clock exactly on one, such as 480, matches no branch and keeps the
    // current phase for that tick.
    if (Clock > 1440) {
        Clock = 0;
        enter(nightbool, &WeatherSystem::night, "night");
    } else if (Clock > 1200 || Clock < 300) {
        enter(nightbool, &WeatherSystem::night, "night");
    } else if (Clock > 480 && Clock < 1080) {
        enter(daybool, &WeatherSystem::day, "day");
    } else if (Clock > 300 && Clock < 480) {
        enter(sundownbool, &WeatherSystem::sundown, "sundown");
    } else if (Clock > 1080 && Clock < 1200) {
        enter(sundownbool2, &WeatherSystem::sundown2, "sundown2");
    }

    if (!gecis) return;
    // At 0.15 a second the blend is full after about 6.7 s, inside the 8 s before geciskapa. It
    // begins at 0 because Start and geciskapa leave it there.
    blendfloat = std::min(blendfloat + dt * 0.15f, 1.0f);
    if (m) m->set_float("_Blend", blendfloat);
    Color sun;
    Color fog;
    bool phase = true;
    if (nightbool)
        sun = nightcolor, fog = night_fog();
    else if (sundownbool || sundownbool2)
        sun = sundowncolor, fog = sundown_fog();
    else if (daybool)
        sun = daycolor, fog = day_fog();
    else
        phase = false;
    if (phase) {
        // Each tick covers a fraction of the gap that remains, 1 % of it for a dt of 0.02, so the
        // colour nears its goal without landing on it; settle puts in the exact one.
        if (directionlight) directionlight->color = lerp(directionlight->color, sun, clamp01(dt * 0.5f));
        if (RenderSettings* rs = RenderSettings::current()) {
            fog.a = 1;
            rs->fogColor = lerp(rs->fogColor, fog, clamp01(dt * 0.3f));
        }
    }
    // This runs on each tick of a blend, so the first call falls due 8 s after the first tick, and
    // CancelAllCalls in geciskapa drops the ones queued behind it.
    ScheduleCall("geciskapa", kTransitionSeconds);
}

void WeatherSystem::geciskapa() {
    gecis = false;
    settle(false);
    blendfloat = 0;
    CancelAllCalls();
}

}  // namespace citybus
