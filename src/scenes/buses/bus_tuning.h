#pragma once
// What the garage sells for a bus, built onto every bus model so both scenes show the same: ten rim
// sets (a rim on every wheel, swapped by WheelsOnEnable), six spoilers on the rear roof (0 is none,
// painted like the body through spoilercolors), a licence plate front and back (PlakaYaz), and the
// TuneSystem that shows the stored choice when the bus starts.

#include "scenes/buses/bus_builder.h"

namespace citybus {

inline constexpr int kRimSetCount = 10;
inline constexpr int kSpoilerCount = 6;

// Adds the rim sets, spoilers, plates and TuneSystem to a built bus; `roof` is the height of its roof,
// `rear` the z of its rear bumper.
void build_bus_tuning(BusParts& bus, float roof, float rear);

// The names of the garage's icons for rim set i and spoiler i (built-in UI pictures).
std::string rim_icon(int i);
std::string spoiler_icon(int i);

}  // namespace citybus
