#pragma once
#include <string>

#include "platform/engine.h"
#include "platform/render/light.h"
#include "platform/ui/ui.h"

namespace citybus {

class VehicleController;

// The time of day: a clock in minutes that runs one minute per second of game time, four phases
// (night, morning twilight, day, evening twilight) each with its sun colour, fog colour, reflection
// cubemap, flare object and sky, an 8 s blend into each new phase, the clock label, and the player's
// bus low beam at night.
class WeatherSystem : public Behaviour<WeatherSystem> {
public:
    std::string dayprobe;
    std::string sundownprobe;
    std::string nightprobe;
    Ref<SceneObject> daysunflare;
    Ref<SceneObject> sundownsunflare;
    Ref<SceneObject> nightsunflare;
    bool daybool = false;
    bool sundownbool = false;
    bool nightbool = false;
    bool sundownbool2 = false;
    float Clock = 0;
    Ref<Text> clocktex;
    Ref<Light> directionlight;
    Color daycolor = Color::white();
    Color sundowncolor = Color::white();
    Color nightcolor = Color::white();
    bool gecis = false;
    float blendfloat = 0;

    // Sky modes of the phases ("_BlendMode").
    static constexpr float kDayMode = 0, kSundown2Mode = 1, kNightMode = 2, kSundownMode = 3;
    static Color day_fog() { return Color::rgba255(234, 197, 145); }
    static Color sundown_fog() { return Color::rgba255(234, 159, 145); }
    static Color night_fog() { return Color::rgba255(10, 10, 10); }
    static constexpr float kTransitionSeconds = 8;

    static void describe(Describe<WeatherSystem>& d);
    void Start() override;
    void FixedUpdate() override;

    void day();
    void sundown();
    void sundown2();
    void night();
    void geciskapa();

    // The clock text for a clock value: "07 45" for 465.
    static std::string clock_text(float clock);

private:
    // The phase's settled look at once: sun, fog, cubemap, sky mode with no blend. `start` is the
    // scene's start, where only night touches the low beam.
    void settle(bool start);
    void flares(bool show_day, bool show_sundown, bool show_night);
    void set_low_beam(bool on);
    VehicleController* bus() const;
};

}  // namespace citybus
