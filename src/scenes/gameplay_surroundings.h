#pragma once
// The world around the bus in the driving scene: the time of day with its sun, fog, sky, reflections,
// sky glows and clock label (the bus's low beam it switches is lit by the bus kit's lamps); the road
// traffic with its cars and the traffic slider on the settings panel.

#include "platform/kits/traffic/traffic_controller.h"
#include "scenes/gameplay_missions.h"
#include "scenes/gameplay_parts.h"
#include "scenes/gameplay_ui.h"
#include "world/density_controller.h"
#include "world/weather_system.h"

namespace citybus {

struct GameplaySurroundings {
    Ref<WeatherSystem> weather;
    Ref<Text> clock;  // tagged "clocktex"
    Ref<SceneObject> day_flare, sundown_flare, night_flare;
    Ref<TrafficController> traffic;  // on the traffic pool
    Ref<DensityController> density;
    Ref<Slider> density_slider;
};

// Sun colours of the phases of the day.
inline const Color kDaySun{1, 0.96f, 0.88f, 1};
inline const Color kSundownSun{1, 0.63f, 0.42f, 1};
inline const Color kNightSun{0.2f, 0.25f, 0.42f, 1};
// Traffic: cars in the pool and on the road at the start.
inline constexpr int kTrafficPool = 24;
inline constexpr int kTrafficDensity = 14;

GameplaySurroundings build_gameplay_surroundings(GameplayWorld& world, GamePlayUi& ui,
                                                 GameplayMissions& missions);

}  // namespace citybus
